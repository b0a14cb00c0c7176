#include "Support/QtPrinters.h"
#include "VelumoraCore/Stream/StreamCodec.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

namespace {

struct GuessCase {
    const char *contentType; // nullptr: absent
    const char *url;         // nullptr: absent
    StreamCodec::Case expected;
};

void PrintTo(const GuessCase &c, std::ostream *out)
{
    *out << (c.contentType ? c.contentType : "(no type)") << " " << (c.url ? c.url : "(no address)");
}

class StreamCodecGuess : public testing::TestWithParam<GuessCase> {};

TEST_P(StreamCodecGuess, NamesTheCodec)
{
    const GuessCase &c = GetParam();
    std::optional<QString> type;
    if (c.contentType)
        type = QString::fromUtf8(c.contentType);
    std::optional<QUrl> url;
    if (c.url)
        url = QUrl(QString::fromUtf8(c.url), QUrl::StrictMode);
    EXPECT_EQ(StreamCodec::guess(type, url).rawValue(), StreamCodec(c.expected).rawValue())
        << (c.contentType ? c.contentType : "(none)") << " " << (c.url ? c.url : "(none)");
}

INSTANTIATE_TEST_SUITE_P(Table, StreamCodecGuess, testing::Values(
    GuessCase{nullptr, nullptr, StreamCodec::unknown},
    GuessCase{"audio/mpeg", nullptr, StreamCodec::mp3},
    GuessCase{"AUDIO/MPEG", nullptr, StreamCodec::mp3},
    GuessCase{"Audio/Mpeg", "http://h/stream.ogg", StreamCodec::mp3},
    GuessCase{"audio/mp3", nullptr, StreamCodec::mp3},
    GuessCase{"audio/aacp", nullptr, StreamCodec::aac},
    GuessCase{"audio/aac", nullptr, StreamCodec::aac},
    GuessCase{"audio/mp4", nullptr, StreamCodec::aac},
    GuessCase{"audio/x-m4a", nullptr, StreamCodec::aac},
    GuessCase{"audio/flac", nullptr, StreamCodec::flac},
    GuessCase{"audio/x-flac", nullptr, StreamCodec::flac},
    GuessCase{"audio/ogg; codecs=opus", nullptr, StreamCodec::opus},
    GuessCase{"application/ogg", nullptr, StreamCodec::ogg},
    GuessCase{"audio/ogg", "http://h/live.opus", StreamCodec::ogg},
    // Playlist types never mean MP3: the address decides.
    GuessCase{"audio/x-mpegurl", "http://h/radio/live.aac", StreamCodec::aac},
    GuessCase{"audio/x-mpegurl", "http://h/radio/live", StreamCodec::unknown},
    GuessCase{"application/vnd.apple.mpegurl", "http://h/x/index.m3u8", StreamCodec::unknown},
    GuessCase{"video/mp2t", "http://h/seg/1.ts", StreamCodec::unknown},
    GuessCase{"text/html", "http://h/mp3-128", StreamCodec::mp3},
    GuessCase{"", "http://h/a.flac", StreamCodec::flac},
    // Extensions, lower-cased first.
    GuessCase{nullptr, "http://h/stream.OGA", StreamCodec::ogg},
    GuessCase{nullptr, "http://h/stream.aacp", StreamCodec::aac},
    GuessCase{nullptr, "http://h/stream.adts", StreamCodec::aac},
    GuessCase{nullptr, "http://h/stream.m4a", StreamCodec::aac},
    GuessCase{nullptr, "http://h/stream.opus", StreamCodec::opus},
    GuessCase{nullptr, "http://h/stream.mp3?x=aac", StreamCodec::mp3},
    // Words in the path: "aac" before "mp3".
    GuessCase{nullptr, "http://h/radio/aac_64", StreamCodec::aac},
    GuessCase{nullptr, "http://h/mp3-128", StreamCodec::mp3},
    GuessCase{nullptr, "http://h/stream/mp3/aac", StreamCodec::aac},
    GuessCase{nullptr, "http://h/live/flac/hi", StreamCodec::flac},
    GuessCase{nullptr, "http://h/%6Dp3/live", StreamCodec::mp3},
    GuessCase{nullptr, "http://h/OPUS-live", StreamCodec::opus},
    GuessCase{nullptr, "http://h/live/ogg", StreamCodec::ogg},
    GuessCase{nullptr, "http://h/index.m3u8", StreamCodec::unknown},
    GuessCase{nullptr, "http://mp3.example.com/live", StreamCodec::unknown},
    // Only the path names a codec: not the query, not the fragment.
    GuessCase{nullptr, "http://h/live?codec=aac&file=x.mp3", StreamCodec::unknown},
    GuessCase{nullptr, "http://h/live#opus", StreamCodec::unknown},
    GuessCase{nullptr, "http://h/stream.", StreamCodec::unknown},
    // A trailing slash does not hide the extension, which comes before the words of the path.
    GuessCase{nullptr, "http://h/aac/stream.mp3/", StreamCodec::mp3},
    GuessCase{nullptr, "http://h/aac/stream.opus//", StreamCodec::opus},
    GuessCase{nullptr, "http://h/aac/", StreamCodec::aac},
    GuessCase{"audio/mpegurl", "http://h/live.mp3", StreamCodec::mp3}));

TEST(StreamCodec, RawValuesAreExactTexts)
{
    for (auto c : {StreamCodec::mp3, StreamCodec::aac, StreamCodec::ogg, StreamCodec::opus, StreamCodec::flac, StreamCodec::unknown}) {
        const StreamCodec codec(c);
        auto back = StreamCodec::fromRawValue(codec.rawValue());
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, c);
        EXPECT_EQ(qHash(codec, 7), qHash(codec.rawValue(), 7));
    }
    EXPECT_EQ(StreamCodec::fromRawValue(QStringLiteral("opus")), std::optional<StreamCodec>(StreamCodec::opus));
    EXPECT_FALSE(StreamCodec::fromRawValue(QStringLiteral("Opus")).has_value());
    EXPECT_FALSE(StreamCodec::fromRawValue(QStringLiteral("MP3")).has_value());
    EXPECT_FALSE(StreamCodec::fromRawValue(QString()).has_value());
    EXPECT_NE(StreamCodec(StreamCodec::mp3), StreamCodec::aac);
}

} // namespace
