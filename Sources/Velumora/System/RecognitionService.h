#pragma once

// The program's song recognizer: the clip of heard audio is prepared off the main thread and sent
// to the backend in use: AudD with the listener's own token, or none while no token is set. The
// token lives only in the desktop's secret store (in memory for the run when there is none); it is
// never logged, shown or written to a file.

#include "Platform/SerialQueue.h"
#include "Velumora/Model/Ports/Recognizer.h"
#include "Velumora/System/RecognitionBackend.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>

class QNetworkAccessManager;
class SecretStore;
class UserDefaults;

class RecognitionService final : public QObject, public Recognizer {
    Q_OBJECT

public:
    struct Options {
        // The service's address instead of its standard one; taken only when it is https or plain
        // http to a loopback address.
        QUrl address {};
        // The secret store's service name; the application identifier + ".recognition" when empty.
        QString secretService {};
        // A request that has not finished by then is given up (the model stops waiting sooner).
        std::chrono::milliseconds transferTimeout = std::chrono::seconds(40);
        // English lines for the event log; the program's log category when unset.
        std::function<void(const QString &)> onLog {};
    };

    // The settings key of the service's address.
    static constexpr char addressKey[] = "recognitionAddress";
    // The secret store's account of the AudD token.
    static constexpr char tokenAccount[] = "audd";
    static constexpr qsizetype longestToken = 512;

    // The options with the address kept in the settings, when one is.
    [[nodiscard]] static Options withSettings(const UserDefaults &defaults, Options options);
    // Visible ASCII only, no blanks, at most longestToken characters.
    [[nodiscard]] static bool isTokenText(const QString &token);

    // Reads the token from the secret store without waiting; until it is there, the none backend.
    explicit RecognitionService(QObject *parent = nullptr);
    explicit RecognitionService(Options options, QObject *parent = nullptr);
    ~RecognitionService() override;

    void recognize(const QList<float> &samples, double sampleRate, Done done) override;
    [[nodiscard]] bool isConfigured() const override { return m_backend->isConfigured(); }
    [[nodiscard]] QUrl tokenPage() const override;
    // Trimmed; an empty text forgets the token (and removes it from the store).
    bool setToken(const QString &token) override;

    [[nodiscard]] const RecognitionBackend &backend() const { return *m_backend; }
    [[nodiscard]] const QUrl &address() const { return m_address; }

private:
    void loadToken();
    void useToken(const QString &token);
    void log(const QString &line) const;

    Options m_options;
    QUrl m_address;
    std::unique_ptr<SecretStore> m_secrets;
    QNetworkAccessManager *m_network = nullptr;
    std::unique_ptr<RecognitionBackend> m_backend;
    // Each token given by the listener makes a store read begun before it void.
    quint64 m_tokenGeneration = 0;
    bool m_unsavedLogged = false;
    // Last: stopped first, so no prepared clip arrives at a half-destroyed service.
    SerialQueue m_queue;
};
