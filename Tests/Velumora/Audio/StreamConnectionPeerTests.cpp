// The stream connection against a real Icecast server fed by ffmpeg.
#include "Velumora/Audio/StreamConnection.h"

#include "Support/IcecastServer.h"
#include "Support/PeerTools.h"
#include "Support/QtPrinters.h"
#include "Support/StreamRecorder.h"
#include "VelumoraCore/UserAgent.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <optional>
#include <string>

using namespace std::chrono_literals;
using Codec = IcecastServer::Codec;
using Event = StreamConnection::Event;

namespace {

// Walks the frames of a compressed stream from the first place where three frames follow each
// other. Any foreign byte in the audio (a metadata block left in) breaks the chain.
struct FrameWalk {
    qsizetype frames = 0;
    // Offset of the first frame of the chain; it stays -1 when no three frames in a row were
    // found. Bytes before it are skipped, since a listener may join in the middle of a frame.
    qsizetype start = -1;
    qsizetype brokenAt = -1; // where a frame header was expected but none stood; -1: whole chain
};

using FrameLength = std::optional<qsizetype> (*)(const uchar *bytes, qsizetype left);

// MPEG audio layer III frame length from its header.
std::optional<qsizetype> mp3Frame(const uchar *b, qsizetype left)
{
    // The first eleven bits of the header are the sync pattern, all ones. The length check comes
    // first so that bytes past the end are never read.
    if (left < 4 || b[0] != 0xFF || (b[1] & 0xE0) != 0xE0)
        return std::nullopt;
    const int version = (b[1] >> 3) & 3; // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
    const int layer = (b[1] >> 1) & 3;   // 1: layer III
    const int bitrateIndex = b[2] >> 4;
    const int rateIndex = (b[2] >> 2) & 3;
    // Besides refusing reserved values, this keeps the lookups below in range: bitrate index 15
    // would run past the 15 entries and rate index 3 past the three. Bitrate index 0 names no
    // bitrate, so no length could be worked out from it.
    if (version == 1 || layer != 1 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3)
        return std::nullopt;
    static constexpr std::array<int, 15> mpeg1{0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    static constexpr std::array<int, 15> mpeg2{0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
    static constexpr std::array<int, 3> rates{44100, 48000, 32000};
    // The rate table holds the MPEG-1 rates; MPEG-2 halves them and MPEG-2.5 quarters them, so
    // 44100 becomes 22050 or 11025.
    const int divisor = version == 3 ? 1 : version == 2 ? 2 : 4;
    const int rate = rates[size_t(rateIndex)] / divisor;
    const int kbps = (version == 3 ? mpeg1 : mpeg2)[size_t(bitrateIndex)];
    const int padding = (b[2] >> 1) & 1;
    // An MPEG-1 frame holds 1152 samples, which gives 144 bytes per bit/s over the rate; the lower
    // versions hold 576, hence 72. At 128 kbps and 44100 Hz that is 18432000 / 44100 = 417 after
    // the integer division, or 418 with the padding byte.
    return qsizetype((version == 3 ? 144000 : 72000) * kbps / rate + padding);
}

// The mask tests the twelve sync bits and the two layer bits, which must be zero, and leaves out
// the version bit and the checksum bit, which may be either.
std::optional<qsizetype> adtsFrame(const uchar *b, qsizetype left)
{
    if (left < 7 || b[0] != 0xFF || (b[1] & 0xF6) != 0xF0)
        return std::nullopt;
    // The 13-bit length is spread over three bytes and counts the header too. With low bits 0 in
    // b[3], 0x2E in b[4] and 0x60 in b[5] it is 0 + 368 + 3 = 371.
    const qsizetype length = ((b[3] & 0x03) << 11) | (b[4] << 3) | (b[5] >> 5);
    // A length below the 7-byte header cannot be real, and a length of zero would keep walk() at
    // the same place for ever.
    return length >= 7 ? std::optional(length) : std::nullopt;
}

// A page has a 27-byte header, then a table with one size byte per segment, then the segments. Its
// length is the sum of all three: two segments of 255 and 10 bytes give 27 + 2 + 265 = 294.
std::optional<qsizetype> oggPage(const uchar *b, qsizetype left)
{
    if (left < 27 || std::memcmp(b, "OggS", 4) != 0 || b[4] != 0)
        return std::nullopt;
    const int segments = b[26];
    // The segment table itself is cut off, so its sizes cannot be added up. The largest length
    // such a page could have is answered instead of nothing, because walk() would take nothing for
    // a foreign byte.
    if (left < 27 + segments)
        return qsizetype(27 + segments + 255 * segments); // longer than what is left: the end
    qsizetype length = 27 + segments;
    for (int i = 0; i < segments; ++i)
        length += b[27 + i];
    return length;
}

// First looks for a starting place byte by byte, then jumps from header to header by the lengths
// they give. Each FrameLength must answer a positive length or nothing, or the second loop would
// not end.
FrameWalk walk(const QByteArray &audio, FrameLength frame)
{
    const auto *bytes = reinterpret_cast<const uchar *>(audio.constData());
    const qsizetype size = audio.size();
    FrameWalk result;
    // Follows count frames from a place, working on its own copy of the offset. One sync pattern
    // can turn up by chance inside audio data; three headers, each exactly where the one before
    // points, hardly can.
    const auto chainAt = [&](qsizetype at, int count) {
        for (int n = 0; n < count; ++n) {
            const std::optional<qsizetype> length = frame(bytes + at, size - at);
            // Each frame must end before the last byte received, which also keeps the next header
            // read inside the buffer.
            if (!length || at + *length >= size)
                return false;
            at += *length;
        }
        return true;
    };
    for (qsizetype at = 0; at < size; ++at)
        if (chainAt(at, 3)) {
            result.start = at;
            break;
        }
    // Without a chain, frames stays 0 and both offsets stay -1.
    if (result.start < 0)
        return result;
    for (qsizetype at = result.start; at < size;) {
        const std::optional<qsizetype> length = frame(bytes + at, size - at);
        if (!length) {
            // A header cut off by the end of what was received is no break.
            if (size - at >= 7)
                result.brokenAt = at;
            return result;
        }
        ++result.frames;
        // A last frame with a whole header but a cut-off body is counted as well; the offset then
        // passes the size and the loop ends.
        at += *length;
    }
    return result;
}

class StreamConnectionPeer : public testing::Test {
protected:
    void SetUp() override
    {
        VELUMORA_SKIP_WITHOUT(IcecastServer::programs());
        icecast = std::make_unique<IcecastServer>();
        const auto started = icecast->start();
        ASSERT_TRUE(started) << started.error();
    }
    // Touches only the recorder, since it also runs when SetUp stopped before the server was
    // created.
    void TearDown() override { EXPECT_EQ(recorder.brokenPromise(), ""); }

    // A failed assertion in here returns only from this helper, so each test checks
    // HasFatalFailure() after calling it.
    void feed(const QString &mount, const IcecastServer::Source &source)
    {
        const auto fed = icecast->startSource(mount, source);
        ASSERT_TRUE(fed) << fed.error();
    }
    // Looks through all metadata so far, so a title already replaced by a newer one still counts.
    // The end of the stream also stops the wait, to save the full 20 seconds, and then makes the
    // answer false.
    [[nodiscard]] bool waitForTitle(const QString &title) const
    {
        return recorder.waitFor(
            [&] {
                for (const auto &fields : recorder.metadata())
                    if (fields.value(QStringLiteral("StreamTitle")) == title)
                        return true;
                return recorder.terminal().has_value();
            },
            20s) && !recorder.terminal();
    }
    // The titles seen, each change once.
    [[nodiscard]] QStringList titles() const
    {
        QStringList seen;
        for (const auto &fields : recorder.metadata()) {
            const QString title = fields.value(QStringLiteral("StreamTitle"));
            // Only neighbours are compared: A, A, B, A gives A, B, A. Blocks without a StreamTitle
            // field are passed over, while an empty title counts as a title.
            if (fields.contains(QStringLiteral("StreamTitle")) && (seen.isEmpty() || seen.back() != title))
                seen.append(title);
        }
        return seen;
    }
    // Text for failure messages; "none" stands both for a stream still running and for one that
    // ended without an error.
    [[nodiscard]] std::string lastError() const
    {
        const auto error = recorder.endError();
        return error ? error->description().toStdString() : std::string("none");
    }

    std::unique_ptr<IcecastServer> icecast;
    // Declared after the server, so it is destroyed before it.
    StreamRecorder recorder;
};

struct MountCase {
    const char *name;
    Codec codec;
    const char *mount;
    bool hasMetadata;
    FrameLength frame;
    qsizetype bytes;      // audio to wait for
    qsizetype minFrames;
};

// Lets GoogleTest print a case by its name instead of as raw bytes.
std::ostream &operator<<(std::ostream &out, const MountCase &c)
{
    return out << c.name;
}

class StreamConnectionPeerMount : public StreamConnectionPeer, public testing::WithParamInterface<MountCase> {};

TEST_P(StreamConnectionPeerMount, DeliversTheHeadAndCleanAudio)
{
    const MountCase &c = GetParam();
    IcecastServer::Source source(c.codec);
    source.name = QStringLiteral("Перевірка");
    feed(QString::fromLatin1(c.mount), source);
    if (HasFatalFailure())
        return;
    recorder.open(icecast->url(QString::fromLatin1(c.mount)), StreamRecorder::quick(), UserAgent::standard());
    // An early end of the stream satisfies the wait too, so the next line can report its error at
    // once.
    ASSERT_TRUE(recorder.waitFor([&] { return recorder.audioSize() >= c.bytes || recorder.terminal(); }, 30s)) << icecast->describe().toStdString();
    ASSERT_FALSE(recorder.terminal().has_value()) << lastError();

    const std::optional<Event::Head> head = recorder.head();
    ASSERT_TRUE(head.has_value());
    EXPECT_EQ(head->protocolName, QStringLiteral("HTTP/1.0"));
    EXPECT_EQ(head->statusCode, 200);
    EXPECT_EQ(head->contentType, IcecastServer::contentType(c.codec));
    EXPECT_EQ(head->stationName, QStringLiteral("Перевірка"));
    EXPECT_EQ(head->url, icecast->url(QString::fromLatin1(c.mount)));
    if (c.hasMetadata)
        EXPECT_EQ(head->metaInterval, 16000);
    else
        EXPECT_FALSE(head->metaInterval.has_value());

    // With a block every 16000 bytes, 70000 bytes of audio cross four of them, so a block left in
    // or cut at the wrong length would break the chain.
    const FrameWalk frames = walk(recorder.audio(), c.frame);
    EXPECT_EQ(frames.brokenAt, -1) << "a foreign byte in the audio after " << frames.frames << " frames";
    // This is the check that fails when no chain was found at all, as brokenAt and start are both
    // -1 then and pass theirs.
    EXPECT_GE(frames.frames, c.minFrames);
    EXPECT_LT(frames.start, 4096);
}

// The last argument turns the case names into test name suffixes, so they must be unique and hold
// only letters and digits.
INSTANTIATE_TEST_SUITE_P(Table, StreamConnectionPeerMount, testing::Values(
    MountCase{"Mp3", Codec::mp3, "/live.mp3", true, &mp3Frame, 70000, 100},
    MountCase{"Aac", Codec::aac, "/live.aac", true, &adtsFrame, 70000, 100},
    MountCase{"OggVorbis", Codec::vorbis, "/live.ogg", false, &oggPage, 16000, 4}),
    [](const testing::TestParamInfo<MountCase> &info) { return std::string(info.param.name); });

TEST_F(StreamConnectionPeer, TitleChangesArriveInOrder)
{
    feed(QStringLiteral("/live.mp3"), IcecastServer::Source(Codec::mp3));
    if (HasFatalFailure())
        return;
    recorder.open(icecast->url(QStringLiteral("/live.mp3")));
    ASSERT_TRUE(recorder.waitFor([&] { return recorder.head() || recorder.terminal(); }, 20s));
    ASSERT_TRUE(recorder.head().has_value()) << lastError();

    const QStringList sent{QStringLiteral("Band - First Song"), QStringLiteral("Океан Ельзи - Обійми"), QStringLiteral("Ґанок / Їжак — «ēxtra»")};
    // Each title is awaited before the next is set, so that none is replaced before it reaches the
    // listener.
    for (const QString &title : sent) {
        const auto set = icecast->setTitle(QStringLiteral("/live.mp3"), title);
        ASSERT_TRUE(set) << set.error();
        ASSERT_TRUE(waitForTitle(title)) << title.toStdString() << " never came; seen: " << titles().join(u'|').toStdString() << "; end: " << lastError();
    }
    // Titles set before the connection opened may come first; ours follow in order.
    QStringList seen = titles();
    // If the first title never came, this empties the list and the comparison below fails.
    while (!seen.isEmpty() && seen.front() != sent.front())
        seen.removeFirst();
    EXPECT_EQ(seen, sent);
    const FrameWalk frames = walk(recorder.audio(), &mp3Frame);
    EXPECT_EQ(frames.brokenAt, -1) << "metadata left in the audio after " << frames.frames << " frames";
}

TEST_F(StreamConnectionPeer, Windows1251TitleIsReadAsCyrillic)
{
    feed(QStringLiteral("/legacy.aac"), IcecastServer::Source(Codec::aac));
    if (HasFatalFailure())
        return;
    recorder.open(icecast->url(QStringLiteral("/legacy.aac")));
    ASSERT_TRUE(recorder.waitFor([&] { return recorder.head() || recorder.terminal(); }, 20s));
    // "Скрябін - Старі фотографії" as old station software sends it.
    const QByteArray windows1251("\xd1\xea\xf0\xff\xe1\xb3\xed - \xd1\xf2\xe0\xf0\xb3 \xf4\xee\xf2\xee\xe3\xf0\xe0\xf4\xb3\xbf");
    // Sent as raw bytes, which are not valid UTF-8: D1 opens a two-byte character, but EA cannot
    // continue one.
    const auto set = icecast->setTitleBytes(QStringLiteral("/legacy.aac"), windows1251);
    ASSERT_TRUE(set) << set.error();
    EXPECT_TRUE(waitForTitle(QStringLiteral("Скрябін - Старі фотографії"))) << titles().join(u'|').toStdString();
}

TEST_F(StreamConnectionPeer, EndedSourceEndsTheStreamWithoutError)
{
    feed(QStringLiteral("/live.mp3"), IcecastServer::Source(Codec::mp3));
    if (HasFatalFailure())
        return;
    recorder.open(icecast->url(QStringLiteral("/live.mp3")));
    // Waiting for audio first makes sure that a running stream is ended, not one still being
    // opened.
    ASSERT_TRUE(recorder.waitFor([&] { return recorder.audioSize() > 0 || recorder.terminal(); }, 20s));
    const auto stopped = icecast->stopSource(QStringLiteral("/live.mp3"));
    ASSERT_TRUE(stopped) << stopped.error();
    ASSERT_TRUE(recorder.waitForEnd(20s));
    EXPECT_FALSE(recorder.endError().has_value()) << lastError();
    EXPECT_TRUE(recorder.head().has_value());
}

TEST_F(StreamConnectionPeer, FrozenSourceEndsWithTheStallTimeout)
{
    feed(QStringLiteral("/live.mp3"), IcecastServer::Source(Codec::mp3));
    if (HasFatalFailure())
        return;
    recorder.open(icecast->url(QStringLiteral("/live.mp3")), StreamRecorder::quick(1500ms));
    ASSERT_TRUE(recorder.waitFor([&] { return recorder.audioSize() > 0 || recorder.terminal(); }, 20s));
    // Pausing, unlike stopping, leaves the end to the 1500 ms stall limit given above. The source
    // is resumed only after that end, so fresh data cannot call it off.
    icecast->pauseSource(QStringLiteral("/live.mp3"));
    ASSERT_TRUE(recorder.waitForEnd(20s));
    icecast->resumeSource(QStringLiteral("/live.mp3"));
    EXPECT_EQ(recorder.failure(), StreamConnection::Failure::timeout()) << lastError();
}

TEST_F(StreamConnectionPeer, MissingMountEndsWithItsStatus)
{
    // No source is fed here, so the server runs but has nothing at this mount.
    recorder.open(icecast->url(QStringLiteral("/nothing.mp3")));
    ASSERT_TRUE(recorder.waitForEnd(20s));
    EXPECT_EQ(recorder.failure(), StreamConnection::Failure::status(404)) << lastError();
    EXPECT_EQ(recorder.endError()->description(), QStringLiteral("Сервер відповів кодом 404"));
}

} // namespace
