#pragma once

// What the recognize button and its popover show of the model's song recognition, as plain values
// QML binds to: whether it listens, the outcome of the last request of the listener by case, the
// song found (title, artist, whether its cover is the one on show), the failure's message, and
// whether a recognition service is set up, with the field for the listener's token while it is
// not (or its token was refused). The actions are the model's own.
//
//     RecognitionModel { id: recognition; model: root.model }
//     Label { visible: recognition.resultCase === "notFound" }

#include "Velumora/Model/RecognitionResult.h"
#include "Velumora/Model/ViewModels/FollowedModel.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class AppModel;

class RecognitionModel : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE("Velumora/Model/AppModel.h")
    QML_ELEMENT

    Q_PROPERTY(AppModel *model READ model WRITE setModel NOTIFY modelChanged)

    Q_PROPERTY(bool isRecognizing READ isRecognizing NOTIFY changed)
    // Connecting, buffering or playing: the button and the retry button work.
    Q_PROPERTY(bool active READ active NOTIFY changed)
    Q_PROPERTY(bool configured READ configured NOTIFY changed)
    // "none", "found", "notAllowed", "failed", "notFound", "noSound".
    Q_PROPERTY(QString resultCase READ resultCase NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString artist READ artist NOTIFY changed)
    // The failure's message, as the recognizer gave it.
    Q_PROPERTY(QString message READ message NOTIFY changed)
    // The found song's cover, when it is the cover on show (the song is the track on air).
    Q_PROPERTY(bool hasCover READ hasCover NOTIFY changed)
    Q_PROPERTY(QVariant cover READ coverValue NOTIFY changed)
    // The token field and the link to where tokens are issued show.
    Q_PROPERTY(bool asksForToken READ asksForToken NOTIFY changed)
    Q_PROPERTY(QString tokenPage READ tokenPage NOTIFY changed)
    // The last text given was no token.
    Q_PROPERTY(bool tokenRejected READ tokenRejected NOTIFY changed)

public:
    explicit RecognitionModel(QObject *parent = nullptr);

    [[nodiscard]] AppModel *model() const { return m_model; }
    void setModel(AppModel *model);

    [[nodiscard]] bool isRecognizing() const;
    [[nodiscard]] bool active() const;
    [[nodiscard]] bool configured() const;
    [[nodiscard]] QString resultCase() const;
    [[nodiscard]] QString title() const;
    [[nodiscard]] QString artist() const;
    [[nodiscard]] QString message() const;
    [[nodiscard]] bool hasCover() const;
    [[nodiscard]] QVariant coverValue() const;
    [[nodiscard]] bool asksForToken() const;
    [[nodiscard]] QString tokenPage() const;
    [[nodiscard]] bool tokenRejected() const { return m_tokenRejected; }

    // The button: starts a recognition of the listener unless one runs (or the state is not active).
    Q_INVOKABLE void recognize();
    // The popover's retry button: asks the model, which ignores it while one runs.
    Q_INVOKABLE void retry();
    // The found song in Apple Music (its own page when known), Spotify and YouTube.
    Q_INVOKABLE void openAppleMusic() const;
    Q_INVOKABLE void openSpotify() const;
    Q_INVOKABLE void openYouTube() const;
    // Puts "artist — title" of the found song on the clipboard.
    Q_INVOKABLE void copyTitle() const;
    Q_INVOKABLE void openTokenPage() const;
    // Gives the model the listener's token; with one taken, recognizes at once while a station
    // plays. False when the text cannot be a token.
    Q_INVOKABLE bool submitToken(const QString &token);

Q_SIGNALS:
    void modelChanged();
    void changed();

private:
    void refresh();
    [[nodiscard]] const RecognizedSong *song() const;

    FollowedModel m_model;
    bool m_tokenRejected = false;
};
