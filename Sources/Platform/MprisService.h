#pragma once

// The desktop's media controls over MPRIS 2: the bus name org.mpris.MediaPlayer2.<name> with the
// object /org/mpris/MediaPlayer2 and its two interfaces, org.mpris.MediaPlayer2 (identity, Raise)
// and org.mpris.MediaPlayer2.Player (status, metadata, volume, the play commands). Shells, media
// keys and playerctl read it and send it commands.
//
// Any client of the session bus may call it, as MPRIS intends; every argument is checked here:
// a call with arguments of the wrong kind is answered with InvalidArgs, a volume is clamped to
// 0…1 (a value that is no number is refused), seeking is refused and the rate stays 1 (live
// streams; a rate of 0 pauses, as MPRIS asks), and a position
// for another track than the current one is ignored. Commands reach the owner on the thread of
// the connection's events (the main thread).

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class MprisService : public QDBusVirtualObject {
    Q_OBJECT
public:
    enum class Status { stopped, playing, paused };

    struct Metadata {
        // An object path naming the track; none gives MPRIS's "no track" path.
        QString trackId;
        QString title;
        QStringList artists;
        QString album;
        // A file:// address of the picture; empty for none.
        QString artUrl;

        bool operator==(const Metadata &) const = default;
    };

    struct Commands {
        std::function<void()> raise;
        std::function<void()> play;
        std::function<void()> pause;
        std::function<void()> playPause;
        std::function<void()> stop;
        std::function<void()> next;
        std::function<void()> previous;
        // Already clamped to 0…1.
        std::function<void(double volume)> setVolume;
    };

    // `identity` is the name shells show ("Velumora"), `desktopEntry` the desktop file's name
    // without ".desktop".
    MprisService(QDBusConnection bus, QString identity, QString desktopEntry, QObject *parent = nullptr);
    ~MprisService() override;

    // Registers the object and takes org.mpris.MediaPlayer2.<name>, or, when another process holds
    // it, org.mpris.MediaPlayer2.<name>.instance<pid>; false when neither can be had.
    bool start(const QString &name);
    // The bus name taken; empty before start or after a failed one.
    [[nodiscard]] const QString &busName() const { return m_busName; }

    // Each setter sends PropertiesChanged when the value changes.
    void setStatus(Status status);
    void setMetadata(const Metadata &metadata);
    void setVolume(double volume);

    Commands commands;
    // English lines for the event log.
    std::function<void(const QString &line)> onLog;

    static constexpr char objectPath[] = "/org/mpris/MediaPlayer2";
    static constexpr char noTrack[] = "/org/mpris/MediaPlayer2/TrackList/NoTrack";

    // QDBusVirtualObject
    QString introspect(const QString &path) const override;
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override;

private:
    [[nodiscard]] QVariantMap rootProperties() const;
    [[nodiscard]] QVariantMap playerProperties() const;
    [[nodiscard]] QVariantMap metadataMap() const;
    [[nodiscard]] QString statusText() const;
    bool handleProperties(const QDBusMessage &message, const QDBusConnection &connection);
    bool handleRoot(const QDBusMessage &message, const QDBusConnection &connection);
    bool handlePlayer(const QDBusMessage &message, const QDBusConnection &connection);
    void changed(const QString &interface, const QVariantMap &properties);
    static void run(const std::function<void()> &command);

    QDBusConnection m_bus;
    QString m_identity;
    QString m_desktopEntry;
    QString m_busName;
    bool m_registered = false;
    Status m_status = Status::stopped;
    Metadata m_metadata;
    double m_volume = 1.0;
};
