#pragma once

// The network side of an HTTP Live Streaming station. It follows a master playlist to one media
// playlist, reloads a live playlist at the pace of its target duration, downloads the segments one
// at a time in sequence order, takes the audio out of each (transport streams through the demuxer,
// packed MP3 or AAC behind ID3 tags) and reports exactly as a stream connection does: one head
// before the first audio, the audio of each segment, titles as metadata, and one final end.
// Encrypted and fragmented-MP4 streams and audio that is neither MP3 nor AAC are refused.
//
// Every step runs on the owner's SerialQueue; the client's network access manager lives on its
// thread. Only http and https addresses are fetched, playlists and segments are bounded in size,
// and a live stream that stops making progress always ends. Nothing is retried within the client.

#include "Velumora/Audio/AudioSource.h"
#include "Velumora/Audio/StreamConnection.h"

#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

class SerialQueue;

class HLSConnection final : public AudioSource {
public:
    using Event = SourceEvent;
    using EventHandler = StreamConnection::EventHandler;
    using Error = SourceError;
    // The client's own failures; it also ends with StreamFailure (status, timeout) and
    // NetworkError.
    using Failure = HLSFailure;

    // Waits and bounds; tests shorten the waits.
    struct Settings {
        // A transfer that receives nothing for this long fails.
        std::chrono::milliseconds transferTimeout{15000};
        // The target duration is kept within these for reloads and the stall limit.
        std::chrono::milliseconds minimumTargetDuration{1000};
        std::chrono::milliseconds maximumTargetDuration{30000};
        // A live playlist ends with the time-out failure when it has listed no new segment and
        // delivered none for longer than the larger of this and stallTargetDurations targets.
        std::chrono::milliseconds minimumStallLimit{20000};
        int stallTargetDurations = 4;
        // Largest bodies read; past them the transfer is aborted.
        qint64 playlistLimit = 524288;
        qint64 segmentLimit = 16 * 1024 * 1024;
    };

    // Does no transfer. text is the first playlist's text when the creator already received it.
    HLSConnection(QUrl url, std::optional<QString> text, QString userAgent, SerialQueue &queue, EventHandler onEvent);
    HLSConnection(QUrl url, std::optional<QString> text, QString userAgent, SerialQueue &queue, EventHandler onEvent,
                  Settings settings);
    ~HLSConnection() override;
    HLSConnection(const HLSConnection &) = delete;
    HLSConnection &operator=(const HLSConnection &) = delete;

    // Schedules the first step on the queue and returns at once. Call once.
    void start() override;
    // Stops the client without an event. On the queue it takes effect at once; from elsewhere it
    // is scheduled there.
    void cancel() override;
    // While paused no new segment is fetched and a live playlist does not count as stalled; the
    // segment under way is still delivered.
    void setReadingPaused(bool paused) override;

private:
    class Private;
    std::shared_ptr<Private> d;
};

