#pragma once

// The program's one Last.fm account: the browser authorization, the session kept in the desktop's
// secret store, "now playing", the rule for which ended tracks count as listened, the queue of
// tracks waiting to be sent (on disk) and the walk that sends it. Everything runs on the main
// thread; requests never block it.

#include "Velumora/Model/Ports/LastFMAccount.h"
#include "Velumora/System/LastFMCredentials.h"
#include "VelumoraCore/DataFile.h"
#include "VelumoraCore/Expected.h"
#include "VelumoraCore/Metadata/LastFM.h"
#include "VelumoraCore/Metadata/PlayedTrack.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QUuid>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class SecretStore;
class UserDefaults;

class LastFMClient : public LastFMAccount {
    Q_OBJECT

public:
    // Where the connection stands; `text` is the user name when connected, the fixed Ukrainian
    // text of what went wrong when failed (never words of the network layer or of the service,
    // which may name the request), empty otherwise.
    struct State {
        StateCase kind = StateCase::disconnected;
        QString text {};

        bool operator==(const State &) const = default;

        [[nodiscard]] static State connected(QString name) { return {StateCase::connected, std::move(name)}; }
        [[nodiscard]] static State failed(QString message) { return {StateCase::failed, std::move(message)}; }
        [[nodiscard]] static State unavailable() { return {StateCase::unavailable, {}}; }
        [[nodiscard]] static State disconnected() { return {StateCase::disconnected, {}}; }
        [[nodiscard]] static State connecting() { return {StateCase::connecting, {}}; }
    };

    // Why a request failed. `api`: the service's error code and message; `message`: a text of the
    // client's own; `transport`: the network or the reply's syntax, in the platform's words.
    struct Failure {
        enum class Kind { api, message, transport };
        Kind kind = Kind::message;
        qint64 code = 0; // api only
        QString text {};

        bool operator==(const Failure &) const = default;
        // What the user is shown: a fixed Ukrainian text for the kind of failure (a key of the
        // translations). The carried text is never shown: the platform's words name the request's
        // address, and the service's words are its own.
        [[nodiscard]] QString description() const;
    };

    // What the program never sets and tests do.
    struct Options {
        // The build's credentials when unset; an empty optional inside means "none".
        std::optional<std::optional<LastFMCredentials>> credentials {};
        // The service's address instead of the compiled-in one; taken only when it is https or
        // plain http to a loopback address.
        QUrl endpoint {};
        // Opens the authorization page; the desktop's browser when unset.
        std::function<void(const QUrl &)> openURL {};
        // The wait before each session request while the user authorizes in the browser.
        std::chrono::milliseconds pollInterval = std::chrono::seconds(3);
        // The secret store's service name; the application identifier + ".lastfm" when empty.
        QString secretService {};
        // The scrobbling switch in the settings ("lastfmScrobbling"): none when the key is absent or
        // holds no Boolean. Unset: the switch starts on and is not remembered.
        std::function<std::optional<bool>()> readScrobbling {};
        std::function<void(bool)> writeScrobbling {};
        // The current time, for the heard time of a running entry.
        std::function<QDateTime()> now {};
        // English lines for the event log; the program's log category when unset.
        std::function<void(const QString &)> onLog {};
    };

    // The options with the scrobbling switch kept in the settings under "lastfmScrobbling".
    [[nodiscard]] static Options withSettings(std::shared_ptr<UserDefaults> defaults, Options options);

    static constexpr int queueLimit = 200;
    // A larger answer is none: the service's answers take a few kilobytes.
    static constexpr qint64 answerLimit = 1024 * 1024;
    static constexpr int sessionTries = 60;
    static constexpr char sessionAccount[] = "session";

    // The queue lives in `queueFile` ("Scrobbles.json" in the program's data folder), or in memory
    // only without one. Reads the credentials, the switch, the session and the queue; sends nothing.
    explicit LastFMClient(std::optional<QString> queueFile = std::nullopt, QObject *parent = nullptr);
    LastFMClient(std::optional<QString> queueFile, Options options, QObject *parent = nullptr);
    ~LastFMClient() override;

    [[nodiscard]] State state() const { return m_state; }
    [[nodiscard]] StateCase stateCase() const override { return m_state.kind; }
    [[nodiscard]] QString stateText() const override { return m_state.text; }
    [[nodiscard]] bool isScrobbling() const override { return m_isScrobbling; }
    // Every assignment is written to the settings, also of the value it already has.
    void setIsScrobbling(bool on) override;
    // Accepted tracks not yet sent, oldest first.
    [[nodiscard]] const QList<PlayedTrack> &waiting() const { return m_waiting; }
    [[nodiscard]] int waitingCount() const override { return int(m_waiting.size()); }
    [[nodiscard]] bool hasCredentials() const { return m_credentials.has_value(); }

    // Starts the browser authorization (a running one starts over); nothing without credentials.
    void connect() override;
    // Stops a running authorization; the stored session stays.
    void cancelConnect() override;
    // Forgets the account: the session leaves the secret store. The queue and the switch stay.
    void disconnect() override;

    // The model's now-playing path; both return at once.
    // Tells the service which track began (when scrobbling, connected and the track has an artist).
    void nowPlaying(const PlayedTrack &track);
    // A track ended: `finished` when the stream moved on from it, false when listening stopped
    // first. Queues and sends it when it counts as listened; each entry is accepted once.
    void trackEnded(const PlayedTrack &track, bool finished);

private:
    using Reply = Expected<QJsonObject, Failure>;
    using ReplyHandler = std::function<void(const Reply &)>;

    // One signed POST; the handler is called on the main thread unless the request is aborted.
    QNetworkReply *call(const LastFM::Parameters &parameters, ReplyHandler handler);
    void setState(State state);

    // The connect job.
    void stopConnectJob();
    void requestSession();
    void connectFailed(const Failure &failure);

    // The send walk: one at a time, a request made meanwhile runs it once more.
    void sendWaiting();
    void sendNext();
    void finishWalk();

    void loadQueue();
    void saveQueue();
    void loadSession();
    void saveSession(const QString &name, const QString &key);
    void log(const QString &line) const;

    Options m_options;
    // The scrobble queue's file; none keeps the queue in memory only.
    std::optional<DataFile> m_queue;
    std::optional<LastFMCredentials> m_credentials;
    QUrl m_endpoint;
    std::unique_ptr<SecretStore> m_secrets;
    QNetworkAccessManager *m_network = nullptr;

    State m_state;
    bool m_isScrobbling = true;
    QList<PlayedTrack> m_waiting;
    std::optional<QString> m_sessionKey;
    // Entries accepted by the scrobble rule in this run, so a reopened entry is not queued twice.
    QSet<QUuid> m_accepted;
    bool m_sessionUnsavedLogged = false;

    // Connect job: a new generation makes every answer of the previous job void.
    quint64 m_connectGeneration = 0;
    bool m_connectRunning = false;
    QPointer<QNetworkReply> m_connectReply;
    QTimer m_pollTimer;
    QString m_token;
    int m_tries = 0;

    // Send walk.
    bool m_walkRunning = false;
    bool m_sendAgain = false;
    QList<PlayedTrack> m_walk;
    qsizetype m_walkIndex = 0;
    QSet<QUuid> m_handled;
};
