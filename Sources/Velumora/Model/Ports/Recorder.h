#pragma once

// What the model uses of a recorder: the raw stream events it records from, its status, the
// recordings it finishes, its log lines, and closing what runs when the program ends.
//
// This class itself records nothing and stays idle; the recorder derives from it.

#include "Velumora/Model/Ports/PlaybackEngine.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <optional>

class Recorder {
public:
    struct Status {
        bool isRecording = false; // a continuous recording runs
        std::optional<QDateTime> started;
        std::optional<QString> file; // the current file's name
        bool isSavingSong = false;
        bool operator==(const Status &) const = default;
    };

    virtual ~Recorder() = default;

    // Called on the engine's queue with each raw event, in order; the recorder moves it to its own.
    virtual void handle(const PlaybackEngine::RawEvent &event) { (void)event; }
    // Closes a running recording synchronously and reports it through onFinished.
    virtual void finish() {}

    // All three are called on the main thread.
    std::function<void(const Status &)> onStatus;
    // A finished recording, as its record is stored in "Recordings.json".
    std::function<void(const QJsonObject &recording)> onFinished;
    std::function<void(const QString &line)> onLog;
};
