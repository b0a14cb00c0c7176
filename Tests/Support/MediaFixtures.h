#pragma once

// Small audio files made with ffmpeg for tests, cached under the build folder ("test-media").
// Each file is keyed by its name and recipe, written under a temporary name and renamed into
// place, so parallel test processes share it without clashing and a changed recipe makes a new one.
//
//     VELUMORA_SKIP_WITHOUT(MediaFixtures::programs());
//     const auto file = MediaFixtures::path(MediaFixtures::Kind::mp3);
//     ASSERT_TRUE(file) << file.error();
//
// Every kind is 2 seconds of steady tones at half of full scale, one frequency per channel (see
// toneFrequencies), so a test can tell the channels apart after decoding.

#include "Support/PeerError.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

struct MediaFixtures {
    enum class Kind {
        mp3,         // MPEG-1 layer 3, stereo, 44.1 kHz
        aacAdts,     // AAC-LC in ADTS, stereo, 44.1 kHz
        oggVorbis,   // Vorbis in Ogg, stereo, 44.1 kHz
        oggOpus,     // Opus in Ogg, stereo, 48 kHz
        flac,        // native FLAC, stereo, 44.1 kHz
        aacSurround, // AAC-LC in ADTS, 5.1, 48 kHz
        mpegTsAac,   // MPEG-TS carrying AAC (ADTS), stereo, 48 kHz
        mpegTsMp2,   // MPEG-TS carrying MPEG-1 layer 2, stereo, 48 kHz
    };

    struct Probe {
        QString format;  // ffprobe's format name: "mp3", "aac", "ogg", "flac", "mpegts"
        QString codec;   // ffprobe's codec name of the audio stream: "mp3", "aac", "vorbis", ...
        int channels = 0;
        int sampleRate = 0;
        double seconds = 0; // 0 when ffprobe does not know

        bool operator==(const Probe &) const = default;
    };

    [[nodiscard]] static QStringList programs();
    [[nodiscard]] static QString folder();
    // The tone on each channel of a kind, in channel order.
    [[nodiscard]] static QList<double> toneFrequencies(Kind kind);
    [[nodiscard]] static const char *name(Kind kind);

    // The file of a kind, made now when the cache lacks it.
    [[nodiscard]] static Expected<QString, PeerError> path(Kind kind);
    // A file made by `ffmpeg -y <ffmpegArguments> <output>`; the output's extension picks the
    // container unless the arguments name one with -f.
    [[nodiscard]] static Expected<QString, PeerError> make(const QString &name, const QString &extension,
                                                         const QStringList &ffmpegArguments);
    // Three seconds of a sine tone as a 128 kbit/s MP3, as a radio station would send it; empty
    // when it cannot be made.
    [[nodiscard]] static QByteArray threeSecondMp3();
    // What ffprobe sees in a file: its format and its first audio stream.
    [[nodiscard]] static Expected<Probe, PeerError> probe(const QString &path);
};
