#pragma once

// A real Icecast server on 127.0.0.1 for one test, fed by ffmpeg sources that the test starts,
// stops, kills or freezes per mount. Everything it started ends with it.
//
//     VELUMORA_SKIP_WITHOUT(IcecastServer::programs());
//     IcecastServer icecast;
//     ASSERT_TRUE(icecast.start()) ...;
//     ASSERT_TRUE(icecast.startSource("/live.aac", IcecastServer::Codec::aac)) ...;
//     ... play icecast.url("/live.mp3") ...
//     ASSERT_TRUE(icecast.setTitle("/live.mp3", "Артист - Пісня")) ...;

#include "Support/PeerError.h"
#include "Support/PeerProcess.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <map>
#include <memory>

class IcecastServer {
public:
    enum class Codec { mp3, aac, vorbis, opus, flac };

    struct Options {
        // Bytes of audio between ICY metadata blocks on MP3 and AAC mounts.
        int metadataInterval = 16000;
        // Seconds Icecast waits for a silent source before it drops the mount.
        int sourceTimeoutSeconds = 10;
        // Bytes of recent audio a new listener gets at once.
        int burstSize = 65536;
        int startTimeoutMs = 15000;
    };

    struct Source {
        Source(Codec codec = Codec::mp3) : codec(codec) {}

        Codec codec;
        // A sine of this frequency, unless `file` names an audio file to play in a loop.
        double frequency = 440;
        QString file;
        int sampleRate = 44100; // Opus always runs at 48000
        int channels = 2;
        int bitrateKbps = 128; // not for FLAC
        // Where the stream's clock starts (an Ogg stream's positions with it), as for a source
        // that has been on air this long when a listener joins.
        double onAirSeconds = 0;
        // What the source announces (icy-name, icy-genre, icy-description, icy-url); empty = none.
        QString name;
        QString genre;
        QString description;
        QString url;
    };

    IcecastServer();
    explicit IcecastServer(const Options &options);
    ~IcecastServer();
    IcecastServer(const IcecastServer &) = delete;
    IcecastServer &operator=(const IcecastServer &) = delete;

    // The programs it runs, for VELUMORA_SKIP_WITHOUT.
    [[nodiscard]] static QStringList programs();
    // The content type a mount of this codec announces.
    [[nodiscard]] static QString contentType(Codec codec);

    // Starts Icecast and waits until it answers.
    Expected<void, PeerError> start();
    // Starts an ffmpeg source on `mount` ("/name.ext") and waits until Icecast lists the mount.
    // An Icecast that has died (2.4.4 sometimes crashes just after it starts) is started again on
    // the same port first, with the sources it had.
    Expected<void, PeerError> startSource(const QString &mount);
    Expected<void, PeerError> startSource(const QString &mount, const Source &source);
    // Ends a source the way a stopping encoder does (its connection closes), or at once (SIGKILL),
    // and waits until Icecast has dropped the mount.
    Expected<void, PeerError> stopSource(const QString &mount);
    Expected<void, PeerError> killSource(const QString &mount);
    // Freezes a source: its connection stays open but no audio flows; resume thaws it.
    void pauseSource(const QString &mount);
    void resumeSource(const QString &mount);

    // Sets the stream title through the admin metadata call, as UTF-8 (Icecast passes it on as
    // UTF-8). MP3 and AAC mounts carry it in ICY metadata; Ogg Vorbis mounts in a new comment
    // header some seconds later; Ogg Opus and FLAC mounts refuse it (an error).
    Expected<void, PeerError> setTitle(const QString &mount, const QString &title);
    // Sets the title to these bytes as they are, for titles in legacy encodings (Windows-1251).
    Expected<void, PeerError> setTitleBytes(const QString &mount, const QByteArray &title);

    // The mounts Icecast currently serves, from its admin interface.
    [[nodiscard]] Expected<QStringList, PeerError> mounts() const;
    bool waitForMount(const QString &mount, bool present, int timeoutMs);

    [[nodiscard]] quint16 port() const { return m_port; }
    // The icecast2 process, for tests that end it behind the server's back.
    [[nodiscard]] qint64 serverProcessId() const { return m_server ? m_server->pid() : 0; }
    [[nodiscard]] QUrl url(const QString &mount) const;
    [[nodiscard]] QString sourcePassword() const { return m_sourcePassword; }
    [[nodiscard]] QString adminUser() const { return QStringLiteral("admin"); }
    [[nodiscard]] QString adminPassword() const { return m_adminPassword; }
    // Icecast's and the sources' logs, for failure messages.
    [[nodiscard]] QString describe() const;

private:
    [[nodiscard]] static QString normalized(const QString &mount);
    [[nodiscard]] QByteArray config() const;
    Expected<void, PeerError> launch();
    bool recover();
    Expected<void, PeerError> spawnSource(const QString &mount, const Source &source);
    Expected<void, PeerError> sendTitle(const QString &mount, const QByteArray &encodedTitle, bool utf8);
    Expected<void, PeerError> endSource(const QString &mount, bool kill);

    Options m_options;
    QTemporaryDir m_folder;
    quint16 m_port = 0;
    QString m_sourcePassword;
    QString m_adminPassword;
    std::unique_ptr<PeerProcess> m_server;
    std::map<QString, std::unique_ptr<PeerProcess>> m_sources;
    std::map<QString, Source> m_definitions; // the sources meant to run, for a restart
    QString m_crashLog;
};
