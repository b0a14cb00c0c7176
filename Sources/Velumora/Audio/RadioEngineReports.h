#pragma once

// What the engine reports to its owner: its status, the facts of the stream that answered, and
// the raw events that recorders take. Apart from the engine itself, so that the engine's users
// need not see how it works.

#include "VelumoraCore/PlaybackState.h"
#include "VelumoraCore/Station.h"
#include "VelumoraCore/Stream/StreamCodec.h"
#include "VelumoraCore/TrackInfo.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>
#include <variant>

struct RadioEngineReports {
    // The engine reports stopped, connecting, buffering, playing or failed.
    using Status = PlaybackState;

    // The facts of the stream that answered.
    struct StreamInfo {
        QUrl url; // the final address, after redirects
        std::optional<QString> format;
        std::optional<qint64> bitrate; // kbit/s, as the server announced it
        std::optional<QString> serverName;

        // "128 kbit/s · http://host/mount": the present parts joined by a middle dot.
        [[nodiscard]] QString summary() const;
        bool operator==(const StreamInfo &) const = default;
    };

    // Raw events for recorders.
    struct RawStation { // a station starts, or playback ends for good (no station)
        std::optional<Station> station;
        bool operator==(const RawStation &) const = default;
    };
    struct RawStream { // a stream answered with audio
        StreamCodec codec;
        StreamInfo info;
        bool operator==(const RawStream &) const = default;
    };
    struct RawAudio { // compressed audio as the source delivered it, before decoding
        QByteArray bytes;
        bool operator==(const RawAudio &) const = default;
    };
    struct RawTrack { // the in-stream title changed
        std::optional<TrackInfo> track;
        bool operator==(const RawTrack &) const = default;
    };
    using RawEvent = std::variant<RawStation, RawStream, RawAudio, RawTrack>;

};
