#pragma once

// What the process knows about a track (album, cover, Apple Music page, length), asked of the
// iTunes Search service at most once every 3.5 seconds and kept in "Tracks.json" in the Caches
// folder, so that a track heard again needs no request. Callers on any thread get details or
// nothing, on their own thread (and, when they ask, whether nothing came because the service did
// not answer). The work runs on a queue of its own:
// while one lookup waits for its turn or for the network, others (answered from the table) go on.

#include "VelumoraCore/Metadata/TrackDetails.h"
#include "VelumoraCore/TrackInfo.h"

#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QObject;
class ServiceClock;
class UserDefaults;

class TrackLookup {
public:
    struct Options {
        // The cache file; empty keeps the table in memory only.
        QString file = defaultFile();
        // The search endpoint; only tests set another, which must be https or on loopback.
        QUrl endpoint {};
        // The store's region; empty: the region of the user's locale, "US" when it has none.
        QString country {};
        ServiceClock *clock = nullptr; // the system's when none
        std::chrono::milliseconds timeout {15000};
        // Requests start at least this far apart.
        std::chrono::milliseconds spacing {3500};
    };

    // What a lookup came to: the details, or none; none with failed when the service gave no
    // usable answer (no network, a time-out, an error status, a reply that does not decode), which
    // is not remembered.
    struct Answer {
        std::optional<TrackDetails> details;
        bool failed = false;
    };

    // The setting that names another search endpoint (https, or http to a loopback host).
    static constexpr char endpointKey[] = "trackLookupAddress";

    // A larger answer is none: ten songs' details take a few kilobytes.
    static constexpr qint64 answerLimit = 1024 * 1024;

    // How long an answer without a match is believed.
    static constexpr std::chrono::seconds missLifetime {604800};
    // The most entries kept after an answer is stored.
    static constexpr qsizetype capacity = 5000;
    // The quiet time before the table is written.
    static constexpr std::chrono::milliseconds saveDelay {2000};

    using Completion = std::function<void(std::optional<TrackDetails>)>;
    using AnswerCompletion = std::function<void(Answer)>;

    // The options with the search endpoint from the settings ("trackLookupAddress") when they
    // hold one.
    [[nodiscard]] static Options withSettings(const UserDefaults &defaults, Options options);

    // The process's one lookup, made on first use; it stops with the application object. The
    // program hands its own to what it makes, so that it ends before that.
    [[nodiscard]] static TrackLookup &shared();

    explicit TrackLookup(Options options);
    ~TrackLookup();
    TrackLookup(const TrackLookup &) = delete;
    TrackLookup &operator=(const TrackLookup &) = delete;

    // Calls completion on the receiver's thread with what is known about the track; never when
    // the receiver is gone by then.
    void details(const TrackInfo &track, QObject *receiver, Completion completion);
    // The same, telling a failed request from an answer without a match.
    void lookUp(const TrackInfo &track, QObject *receiver, AnswerCompletion completion);

    // The table's key of a track: its display text, folded.
    [[nodiscard]] static QString lookupKey(const TrackInfo &track);
    // "Tracks.json" in the program's Caches folder.
    [[nodiscard]] static QString defaultFile();

private:
    class Private;
    std::shared_ptr<Private> d;
};
