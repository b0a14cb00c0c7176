#pragma once

// Finds out whether an address plays and what it carries, without playing anything aloud: it
// connects as the engine would, decodes for a given number of seconds and reports what it saw.
// run() blocks its caller until the test ends; never call it on the main thread of a window.

#include "Velumora/Audio/EngineParts.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>

class QSemaphore;
class SerialQueue;
class StreamAttempt;

class StreamProbe {
public:
    // The errors of the test itself, in the self tests' English.
    static constexpr char timedOut[] = "timeout";
    static constexpr char closedByServer[] = "closed by server";

    struct Result {
        QUrl url; // the final address of the answer, or the HLS playlist's
        std::optional<QString> answer; // "ICY 200"
        std::optional<QString> contentType;
        std::optional<qint64> bitrate;
        std::optional<QString> serverName; // the "icy-name" header as sent
        std::optional<QString> format; // "MP3, 44100 Hz, 2 ch"
        double decodedSeconds = 0;
        QStringList titles; // each new non-empty title, without repeats of the last one
        QList<QUrl> playlist; // the entries of the outermost playlist answer
        std::optional<QString> error; // the first error that ended the test
        QString errorDetail; // the library's own words for it ("Connection refused"), or empty
        QStringList notes; // the connection's English notes (a refused redirect from https to plain http)

        bool operator==(const Result &) const = default;
    };

    // Ends a test early, from any thread: the test under way stops at once with the error
    // "cancelled" (unless it had ended), and no playlist entry is followed after it. A test
    // started with a cancelled token ends before it connects.
    class Cancel {
    public:
        void cancel();
        [[nodiscard]] bool isCancelled() const;

    private:
        friend class StreamProbe;
        // Whether the test may wait on the semaphore (false once cancelled); cancel() releases it.
        bool watch(QSemaphore *waiting);

        mutable std::mutex m_mutex;
        bool m_cancelled = false; // guarded by m_mutex
        QSemaphore *m_waiting = nullptr; // guarded by m_mutex
    };

    struct Settings {
        // The test of one address ends this long plus the seconds to decode after it started.
        std::chrono::milliseconds timeout{15000};
        // None: the test runs to its end.
        std::shared_ptr<Cancel> cancel;
    };

    // Tests the address, decoding `seconds` of audio. A playlist answer is followed to its first
    // entry, at most two levels deep from depth 0; the result then lists the outermost
    // playlist's entries. The program's own parts are used unless a test brings others.
    [[nodiscard]] static Result run(const QUrl &url, double seconds, int depth = 0);
    [[nodiscard]] static Result run(const QUrl &url, double seconds, int depth, std::shared_ptr<EngineParts> parts,
                                    Settings settings);

private:
    StreamProbe(const QUrl &url, double seconds, std::shared_ptr<EngineParts> parts);
    ~StreamProbe();

    [[nodiscard]] Result start(std::chrono::milliseconds timeout, Cancel *cancel);
    // The rest run on the probe's queue.
    void open(const QUrl &url);
    void handleHead(const SourceEvent::Head &head);
    void handleDecoded(const EngineParts::Decoded &decoded);
    void finish(const std::optional<QString> &error);
    void cancelConnection();

    const std::shared_ptr<EngineParts> m_parts;
    const double m_target;
    std::unique_ptr<SerialQueue> m_queue;
    struct Signal;
    std::unique_ptr<Signal> m_signal; // released once when the test ends

    // Probe queue only.
    Result m_result;
    std::shared_ptr<StreamAttempt> m_stream; // the engine's kind of attempt, decoding without output
    qint64 m_frames = 0;
    bool m_done = false;
};
