#pragma once

// What the model uses of the stream probe: one address tried for real, off the main thread, with
// what it gave back.
//
// This class itself tries nothing: every test ends, once the event loop is back, having decoded no
// audio. The probe's adapter derives from it.

#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class StreamTester {
public:
    struct Outcome {
        double decodedSeconds = 0;
        std::optional<QString> error; // why the test failed, in the user's words where the engine has them
        std::optional<QString> format; // "MP3, 44100 Hz, 2 ch"
        std::optional<qint64> bitrate; // kbit/s, from the answer's head
        std::optional<QString> serverName; // as the server sent it, untrimmed

        bool operator==(const Outcome &) const = default;
    };
    using Done = std::function<void(const Outcome &outcome)>;

    // A test under way. Dropping it cancels the test and waits for it to let go of its thread and
    // connection; its callback then never runs.
    class Run {
    public:
        virtual ~Run() = default;
    };

    virtual ~StreamTester() = default;

    // Tries the address until `seconds` of audio are decoded (or the test fails); `done` runs once,
    // on the calling thread, unless the run is dropped first.
    [[nodiscard]] virtual std::unique_ptr<Run> start(const QUrl &url, double seconds, Done done)
    {
        (void)url, (void)seconds;
        auto run = std::make_unique<Pending>();
        QTimer::singleShot(0, run->context.get(), [done = std::move(done)] {
            if (done)
                done(Outcome());
        });
        return run;
    }

private:
    // The answer waits on an object of the run, so that it goes with the run.
    struct Pending final : Run {
        std::unique_ptr<QObject> context = std::make_unique<QObject>();
    };
};
