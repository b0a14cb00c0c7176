#pragma once

// A private PulseAudio sound server for one test, with null sinks (no sound card needed). While
// it runs, this process talks to it: PULSE_SERVER points at its socket and a client configuration
// turns autospawn off; both are put back when it ends.
//
//     VELUMORA_SKIP_WITHOUT(PulseServer::programs());
//     PulseServer pulse({PulseServer::Sink("speakers")});
//     ASSERT_TRUE(pulse.start()) ...;
//     ... play to "speakers" ...
//     const auto heard = pulse.record("speakers", 500);
//     ASSERT_TRUE(heard) << heard.error();
//     EXPECT_GT(heard->rms(), 0.1);

#include "Support/PeerError.h"
#include "Support/PeerProcess.h"
#include "Support/PulseRecorder.h"
#include "Support/WavAudio.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <map>
#include <memory>
#include <optional>

class PulseServer {
public:
    struct Sink {
        Sink(QString name, QString description = {}, int sampleRate = 48000, int channels = 2)
            : name(std::move(name)), description(std::move(description)), sampleRate(sampleRate), channels(channels)
        {
        }

        QString name;
        QString description; // empty: the name
        int sampleRate = 48000;
        int channels = 2;
    };

    PulseServer();
    // The first sink becomes the default one.
    explicit PulseServer(QList<Sink> sinks);
    ~PulseServer();
    PulseServer(const PulseServer &) = delete;
    PulseServer &operator=(const PulseServer &) = delete;

    [[nodiscard]] static QStringList programs();

    // Starts the daemon with the sinks, waits until it answers and points this process at it.
    Expected<void, PeerError> start();

    // "unix:/…/native", as PULSE_SERVER holds it.
    [[nodiscard]] QString serverAddress() const;
    // The environment that points child programs at this server.
    [[nodiscard]] QProcessEnvironment environment() const;

    // Runs pactl against this server; its standard output on success.
    [[nodiscard]] Expected<QByteArray, PeerError> pactl(const QStringList &arguments) const;
    [[nodiscard]] Expected<QStringList, PeerError> sinkNames() const;
    Expected<void, PeerError> addSink(const Sink &sink);
    Expected<void, PeerError> removeSink(const QString &name);
    Expected<void, PeerError> setDefaultSink(const QString &name);

    // Starts recording the monitor of a sink (what is played to it).
    [[nodiscard]] Expected<std::unique_ptr<PulseRecorder>, PeerError> startRecording(const QString &sink, int sampleRate = 48000,
                                                                                   int channels = 2) const;
    // Records `milliseconds` of a sink's monitor while Qt events keep flowing; writes it to
    // `wavPath` too when that is given.
    [[nodiscard]] Expected<WavAudio, PeerError> record(const QString &sink, int milliseconds, const QString &wavPath = {}) const;

    [[nodiscard]] QString describe() const;

private:
    [[nodiscard]] static QString moduleArguments(const Sink &sink);
    Expected<void, PeerError> keepAwake(const Sink &sink);

    QList<Sink> m_initialSinks;
    QTemporaryDir m_folder;
    std::unique_ptr<PeerProcess> m_daemon;
    std::map<QString, std::unique_ptr<PeerProcess>> m_keepers; // sink name → its low-latency reader
    QMap<QByteArray, std::optional<QByteArray>> m_savedEnvironment;
};
