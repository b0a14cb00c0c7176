#pragma once

// What the model uses of the subsystems around it, handed to it when it is made. Each member may
// be left empty: an empty one stands in with an object that does nothing (see
// each interface).

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class CoverImages;
class HotKeyCenter;
class Notifier;
class NowPlaying;
class OutputDevices;
class PlaybackEngine;
class RadioBrowserClient;
class Recognizer;
class Recorder;
class Scrobbler;
class ServiceClock;
class StreamTester;
class TrackDetailsLookup;

struct AppModelServices {
    std::shared_ptr<Notifier> notifier;
    // The process-wide hot-key centre.
    std::shared_ptr<HotKeyCenter> hotKeyCenter;
    // The desktop's "now playing" display and its remote commands; taken only with an engine.
    std::shared_ptr<NowPlaying> nowPlaying;
    // A recorder: the main one (not scheduled), made only for a model with an engine, and one for
    // each scheduled run.
    std::function<std::shared_ptr<Recorder>(bool scheduled)> makeRecorder;
    // A scheduled run's engine, which plays nothing aloud; without it no scheduled run starts.
    std::function<std::shared_ptr<PlaybackEngine>()> makeSilentEngine;
    // The process-wide directory client; the model keeps it only with an engine.
    std::shared_ptr<RadioBrowserClient> directory;
    // The Last.fm connection, given its scrobble queue file or none.
    std::function<std::shared_ptr<Scrobbler>(const std::optional<QString> &queueFile)> makeScrobbler;
    std::shared_ptr<Recognizer> recognizer;
    std::shared_ptr<TrackDetailsLookup> lookup;
    std::shared_ptr<CoverImages> images;
    // Tries a stream address for real, for the station editor's check.
    std::shared_ptr<StreamTester> streamTester;
    // The tick's period: schedule check, listening credit, automatic recognition.
    std::chrono::milliseconds tickInterval{10000};
    // The wall clock; tests set their own.
    std::function<QDateTime()> now;

    // The monotonic clock that times listening, and the waits of the copy flag, the history save
    // and the sleep ticker; the system's when none. It outlives the model.
    ServiceClock *clock = nullptr;
    // Puts a text on the clipboard; by default the system clipboard of a GUI application.
    std::function<void(const QString &text)> copyText;
    // The interface language's locale, whose short time format stamps the event log; the
    // default locale when none.
    std::function<QLocale()> locale;
    // The sound server's output devices and their changes.
    std::shared_ptr<OutputDevices> outputDevices;
};
