// Files made by ffmpeg read back: the length they decode to and the texts of their tags, in each
// container the recorder writes; what is no audio file is an error.

#include "Platform/AudioFileReader.h"

#include "Support/MediaFixtures.h"
#include "Support/PeerTools.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The encoding list holds ffmpeg's output options. They are appended after the input and the
// metadata, so they apply to the file being made.
struct Case {
    const char *name;
    const char *extension;
    QStringList encoding;
    int rate;
};

class AudioFileReaderTest : public testing::TestWithParam<Case> {};

TEST_P(AudioFileReaderTest, TheDecodedLengthAndTheTagsAreRead)
{
    VELUMORA_SKIP_WITHOUT(MediaFixtures::programs());
    const Case &c = GetParam();
    // The case name is part of the fixture's name, which keeps the two m4a files, AAC and ALAC,
    // apart.
    const auto path = MediaFixtures::make(QStringLiteral("reader-") + QLatin1String(c.name), QLatin1String(c.extension),
                                          QStringList{"-f", "lavfi", "-i", QStringLiteral("sine=f=440:r=%1:d=3").arg(c.rate), "-ac", "2",
                                                      "-metadata", "title=Пісня", "-metadata", "artist=Гурт"}
                                              + c.encoding);
    ASSERT_TRUE(path) << path.error();
    const auto contents = AudioFileReader::read(*path);
    ASSERT_TRUE(contents) << contents.error().toStdString();
    // No case asks ffmpeg to resample, so the rate read back is that of the generated sine. Opus
    // uses 48000 because its decoders work at that rate.
    EXPECT_EQ(contents->sampleRate, c.rate);
    // An encoder's padding may add a frame's worth.
    EXPECT_NEAR(contents->seconds(), 3.0, 0.06) << contents->frames;
    // The tags are a plain list of texts without their keys, so the test asks whether a text is
    // present. Cyrillic words also show that the encoding survives each container's tag format.
    EXPECT_TRUE(contents->tags.contains(QStringLiteral("Пісня"))) << contents->tags.join(" | ").toStdString();
    EXPECT_TRUE(contents->tags.contains(QStringLiteral("Гурт"))) << contents->tags.join(" | ").toStdString();
    for (const QString &tag : contents->tags) {
        EXPECT_FALSE(tag.startsWith(QStringLiteral("Lavf"))) << "the muxer's own name is no tag";
        EXPECT_NE(tag, QStringLiteral("und")) << "nor a language nobody set";
        // The brand is a four-character code, so the trailing space belongs to it.
        EXPECT_NE(tag, QStringLiteral("M4A ")) << "nor the container's brand";
    }
}

// ADTS has no tags of its own, so that case asks ffmpeg to put an ID3v2 tag in front. The ipod
// muxer is the one that writes m4a files.
INSTANTIATE_TEST_SUITE_P(
    Containers, AudioFileReaderTest,
    testing::Values(Case{"Mp3", "mp3", {"-c:a", "libmp3lame", "-b:a", "128k"}, 44100},
                    Case{"AdtsWithID3", "aac", {"-c:a", "aac", "-b:a", "128k", "-f", "adts", "-write_id3v2", "1"}, 44100},
                    Case{"Mpeg4", "m4a", {"-c:a", "aac", "-b:a", "128k", "-f", "ipod"}, 48000},
                    Case{"Alac", "m4a", {"-c:a", "alac", "-f", "ipod"}, 44100},
                    Case{"Flac", "flac", {"-c:a", "flac"}, 44100},
                    Case{"Vorbis", "ogg", {"-c:a", "libvorbis"}, 44100},
                    Case{"Opus", "opus", {"-c:a", "libopus", "-f", "ogg"}, 48000}),
    [](const testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

TEST(AudioFileReader, WhatIsNoAudioFileIsAnError)
{
    QTemporaryDir folder;
    // The file closes when the lambda returns and its QFile is destroyed, so the bytes are on disk
    // before the reader opens the path.
    const auto write = [&folder](const char *name, const QByteArray &bytes) {
        QFile file(folder.filePath(QLatin1String(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    // Four ways to fail: no file, a file of zero bytes, 2600 bytes of text behind an audio
    // extension, and a folder.
    const QString paths[] = {
        folder.filePath(QStringLiteral("missing.mp3")),
        write("empty.mp3", {}),
        write("text.aac", QByteArray("no audio here, only words\n").repeated(100)),
        folder.path(),
    };
    for (const QString &path : paths) {
        const auto contents = AudioFileReader::read(path);
        EXPECT_FALSE(contents) << path.toStdString();
        // The expectation above does not end the test, and error() may be asked only of a result
        // without a value.
        if (!contents) {
            EXPECT_FALSE(contents.error().isEmpty()) << path.toStdString();
        }
    }
}

} // namespace
