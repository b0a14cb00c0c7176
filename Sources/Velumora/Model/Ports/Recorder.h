#pragma once

// What the model uses of a recorder: the raw stream events it records from, starting and stopping
// a continuous recording, saving the song on air, its status, the recordings it finishes, its log
// lines, and closing what runs when the program ends.
//
// This class itself records nothing and stays idle; the recorder derives from it.

#include "Velumora/Model/Ports/PlaybackEngine.h"
#include "VelumoraCore/Recording/RecordedTrack.h"
#include "VelumoraCore/Recording/RecordingFormat.h"
#include "VelumoraCore/Station.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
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

    // How to record: where, under which names, one file per title or one in all, in which format,
    // and the station's picture (a PNG or JPEG file's bytes) for the tags.
    struct Options {
        QString folder; // file paths are relative to it
        QString templateText;
        bool splitByTrack = true;
        RecordingFormat format = RecordingFormat::original;
        std::optional<QByteArray> artwork;
        bool operator==(const Options &) const = default;
    };

    virtual ~Recorder() = default;

    // Called on the engine's queue with each raw event, in order; the recorder moves it to its own.
    virtual void handle(const PlaybackEngine::RawEvent &event) { (void)event; }
    // Requests from the main thread, carried out on the recorder's own queue.
    virtual void start(const Options &options, const Station &station)
    {
        (void)options;
        (void)station;
    }
    virtual void stop() {}
    virtual void saveSong(const Options &options) { (void)options; }
    // Blocks until every file is closed; the records, continuous first. Logs and reports nothing.
    [[nodiscard]] virtual QList<RecordedTrack> finishAll() { return {}; }

    // All three are called on the main thread.
    std::function<void(const Status &)> onStatus;
    // A finished recording, as its record is stored in "Recordings.json".
    std::function<void(const RecordedTrack &recording)> onFinished;
    std::function<void(const QString &line)> onLog;
};
