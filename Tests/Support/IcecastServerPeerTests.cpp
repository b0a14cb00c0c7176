// The Icecast peer against the real icecast2 and ffmpeg, read by a raw TCP client the way a
// player reads a station.
#include "Support/IcecastServer.h"
#include "Support/MediaFixtures.h"
#include "Support/PeerTools.h"
#include "Support/QtPrinters.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

using Codec = IcecastServer::Codec;

// Limits one wait, not a whole test: open() spends it once on connecting and again on the response
// head.
constexpr int readTimeoutMs = 15000;

// A listener that speaks HTTP/1.0 by hand and splits ICY metadata from the audio.
class RawListener {
public:
    // Leaves any body bytes that came with the head in m_buffer, so the read methods start at the
    // first byte of the stream. The status isn't checked: a 404 also returns true, and false means
    // that the connection or the head didn't arrive in time.
    bool open(quint16 port, const QString &mount, bool wantMetadata)
    {
        m_socket.connectToHost(QHostAddress::LocalHost, port);
        if (!m_socket.waitForConnected(readTimeoutMs))
            return false;
        QByteArray request = "GET " + mount.toUtf8() + " HTTP/1.0\r\nHost: 127.0.0.1\r\nUser-Agent: peer-check\r\n";
        if (wantMetadata)
            request += "Icy-MetaData: 1\r\n";
        m_socket.write(request + "\r\n");
        const QDeadlineTimer deadline(readTimeoutMs);
        while (!m_buffer.contains("\r\n\r\n")) {
            if (!more(deadline))
                return false;
        }
        const qsizetype end = m_buffer.indexOf("\r\n\r\n");
        m_head = m_buffer.left(end);
        // The 4 is the blank line that ends the head. With it gone, index 0 of m_buffer is the
        // first audio byte, which the counting in nextMetadata() relies on.
        m_buffer.remove(0, end + 4);
        // A missing header reads as an empty value and so as 0, which makes nextMetadata() give up
        // at once.
        m_metaInterval = header("icy-metaint").toInt();
        return true;
    }

    [[nodiscard]] const QByteArray &head() const { return m_head; }
    [[nodiscard]] int metaInterval() const { return m_metaInterval; }

    // The first match wins, and names compare without case. A missing header and an empty one both
    // return an empty value.
    [[nodiscard]] QByteArray header(const QByteArray &name) const
    {
        for (const QByteArray &line : m_head.split('\n')) {
            // Only the first colon splits, so a value such as a URL keeps its own colons. The
            // status line has no colon before its text and is passed over; trimming removes the
            // '\r' that splitting on '\n' leaves.
            const qsizetype colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().toLower() == name.toLower())
                return line.mid(colon + 1).trimmed();
        }
        return {};
    }

    // The next metadata block (empty when the server repeats "no change"); audio before it is kept.
    std::optional<QByteArray> nextMetadata(const QDeadlineTimer &deadline)
    {
        // The extra byte is the length byte behind the audio: at an interval of 4000, 4001 bytes
        // must be there before the block's size is known.
        if (m_metaInterval <= 0 || !fill(m_metaInterval - m_audioSinceBlock + 1, deadline))
            return std::nullopt;
        const qsizetype audioPart = m_metaInterval - m_audioSinceBlock;
        m_audio += m_buffer.left(audioPart);
        // The length byte counts units of 16, so 2 means 32 bytes and 0 means no block. The cast
        // keeps values above 127 from turning negative where char is signed.
        const int length = static_cast<unsigned char>(m_buffer[audioPart]) * 16;
        // The block itself may still be on its way. The count is from the start of m_buffer: 4000
        // of audio, 1 length byte and 32 of metadata make 4033.
        if (!fill(audioPart + 1 + length, deadline))
            return std::nullopt;
        QByteArray block = m_buffer.mid(audioPart + 1, length);
        m_buffer.remove(0, audioPart + 1 + length);
        m_audioSinceBlock = 0;
        return block;
    }

    // Reads until a metadata block carries this title.
    bool waitForTitle(const QByteArray &title, int timeoutMs)
    {
        // One deadline spans all the blocks, so blocks with other titles don't restart the clock.
        const QDeadlineTimer deadline(timeoutMs);
        while (const auto block = nextMetadata(deadline)) {
            // A block without a title keeps the previous one, so a failed wait can still report
            // what was last heard. It also means that waiting for the title already held succeeds
            // at the next block.
            m_lastTitle = titleOf(*block).value_or(m_lastTitle);
            if (m_lastTitle == title)
                return true;
        }
        return false;
    }

    [[nodiscard]] const QByteArray &lastTitle() const { return m_lastTitle; }

    // Audio bytes of a stream without metadata.
    QByteArray readAudio(qsizetype count, int timeoutMs)
    {
        const QDeadlineTimer deadline(timeoutMs);
        // The result of fill() is ignored on purpose of the return value: after a timeout or a
        // close the caller gets the shorter data and compares its size. Bytes beyond `count` stay
        // buffered for the next read.
        fill(count, deadline);
        QByteArray audio = m_buffer.left(count);
        m_buffer.remove(0, audio.size());
        return audio;
    }

    // Whatever arrives within `ms`; ends early when the server closes.
    QByteArray readFor(int ms)
    {
        const QDeadlineTimer deadline(ms);
        // Bytes left in m_buffer by earlier reads are returned too, so an empty result means that
        // nothing was pending and nothing came.
        while (more(deadline)) {
        }
        QByteArray all = m_buffer;
        m_buffer.clear();
        return all;
    }

    // Whether the server closed the connection within the time (data before the end is dropped).
    bool waitForClose(int timeoutMs)
    {
        const QDeadlineTimer deadline(timeoutMs);
        while (m_socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
            // Reading and discarding matters here: a listener that joined with a burst has data
            // queued ahead of the close. The minimum of 1 ms keeps the wait valid if the deadline
            // passes just after the loop's check.
            m_socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
            m_socket.readAll();
        }
        return m_socket.state() != QAbstractSocket::ConnectedState;
    }

private:
    // Tells "no title in this block" (nullopt) from a title set to nothing: "StreamTitle='';"
    // returns an empty array.
    static std::optional<QByteArray> titleOf(const QByteArray &block)
    {
        const qsizetype start = block.indexOf("StreamTitle='");
        if (start < 0)
            return std::nullopt;
        // 13 is the length of "StreamTitle='".
        const qsizetype from = start + 13;
        // Looks for the quote and semicolon together, so an apostrophe inside a title such as
        // "Don't Stop" doesn't end it. Without that pair the rest of the block is taken.
        const qsizetype end = block.indexOf("';", from);
        return block.mid(from, end < 0 ? -1 : end - from);
    }

    // Appends whatever one wait brings, which may be any amount. Bytes the socket already holds
    // are taken first, since waitForReadyRead() waits for new data and would ignore them; that
    // also rescues data received just before a close.
    bool more(const QDeadlineTimer &deadline)
    {
        if (m_socket.bytesAvailable() == 0
            && !m_socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
            return false;
        m_buffer += m_socket.readAll();
        return true;
    }

    // `count` is the total size m_buffer must reach, not how much to add. On failure the partial
    // data stays in the buffer.
    bool fill(qsizetype count, const QDeadlineTimer &deadline)
    {
        while (m_buffer.size() < count)
            if (!more(deadline))
                return false;
        return true;
    }

    QTcpSocket m_socket;
    // Received bytes that no read method has handed out yet.
    QByteArray m_buffer;
    QByteArray m_head;
    QByteArray m_audio;
    QByteArray m_lastTitle;
    int m_metaInterval = 0;
    qsizetype m_audioSinceBlock = 0;
};

class IcecastServerPeerTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Comes before the server is created, so a machine without the programs doesn't get as far
        // as a failed start.
        VELUMORA_SKIP_WITHOUT(IcecastServer::programs() + MediaFixtures::programs());
        IcecastServer::Options options;
        // At the default 128 kbps a source sends 16000 bytes a second, so a block comes about
        // every quarter second instead of once a second. Being different from the default, it also
        // shows in the head test that the option reaches Icecast.
        options.metadataInterval = 4000;
        icecast = std::make_unique<IcecastServer>(options);
        const auto started = icecast->start();
        ASSERT_TRUE(started) << started.error();
    }

    // Created in SetUp() because the options must be known first; each test gets its own server,
    // which ends with the fixture.
    std::unique_ptr<IcecastServer> icecast;
};

TEST_F(IcecastServerPeerTest, MountAnswersWithIcyHeadAndAnnouncedStation)
{
    IcecastServer::Source source(Codec::mp3);
    // Non-ASCII on purpose: the name must come back from the response head as the same UTF-8.
    source.name = QStringLiteral("Перевірка Radio");
    source.genre = QStringLiteral("Test");
    const auto fed = icecast->startSource(QStringLiteral("/live.mp3"), source);
    ASSERT_TRUE(fed) << fed.error();

    RawListener listener;
    ASSERT_TRUE(listener.open(icecast->port(), QStringLiteral("/live.mp3"), true)) << icecast->describe().toStdString();
    EXPECT_TRUE(listener.head().startsWith("HTTP/1.0 200")) << listener.head().toStdString();
    EXPECT_EQ(listener.header("content-type"), "audio/mpeg");
    EXPECT_EQ(listener.metaInterval(), 4000);
    EXPECT_EQ(QString::fromUtf8(listener.header("icy-name")), source.name);
    EXPECT_EQ(listener.header("icy-genre"), "Test");

    // Same mount, but without the Icy-MetaData request header, which is what decides whether
    // Icecast mixes metadata into the audio.
    RawListener plain;
    ASSERT_TRUE(plain.open(icecast->port(), QStringLiteral("/live.mp3"), false));
    EXPECT_TRUE(plain.header("icy-metaint").isEmpty()) << "no metadata unless asked for";
    EXPECT_EQ(plain.readAudio(4096, readTimeoutMs).size(), 4096);
}

TEST_F(IcecastServerPeerTest, MissingMountIsNotFound)
{
    // An error status still counts as a reply; the first check fails only when no answer came.
    const auto reply = PeerTools::httpGet(icecast->port(), "/nothing.mp3");
    ASSERT_TRUE(reply) << reply.error();
    EXPECT_EQ(reply->status, 404);
}

struct TitleCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char *label;
    Codec codec;
    const char *title;
};

class IcecastTitleTest : public IcecastServerPeerTest, public testing::WithParamInterface<TitleCase> {};

TEST_P(IcecastTitleTest, NewTitleReachesListenersIntact)
{
    const TitleCase &row = GetParam();
    const QString mount = row.codec == Codec::mp3 ? QStringLiteral("/title.mp3") : QStringLiteral("/title.aac");
    const auto fed = icecast->startSource(mount, row.codec);
    ASSERT_TRUE(fed) << fed.error();
    RawListener listener;
    ASSERT_TRUE(listener.open(icecast->port(), mount, true)) << icecast->describe().toStdString();
    // With an interval of 0 waitForTitle() would fail at once and blame the title, so the missing
    // header is caught here.
    ASSERT_GT(listener.metaInterval(), 0) << listener.head().toStdString();

    const QString title = QString::fromUtf8(row.title);
    const auto set = icecast->setTitle(mount, title);
    ASSERT_TRUE(set) << set.error();
    EXPECT_TRUE(listener.waitForTitle(title.toUtf8(), readTimeoutMs)) << "last title: " << listener.lastTitle().toStdString();

    // A second change replaces the first.
    const auto again = icecast->setTitle(mount, QStringLiteral("Second ") + title);
    ASSERT_TRUE(again) << again.error();
    // The new title contains the old one, but waitForTitle() compares whole titles, so a late
    // block with the first title can't satisfy this.
    EXPECT_TRUE(listener.waitForTitle((QStringLiteral("Second ") + title).toUtf8(), readTimeoutMs));
}

// The Latin row has '&' and '%', which would cut or corrupt a URL parameter if they weren't
// escaped. The mixed row joins two-byte and three-byte UTF-8 characters.
INSTANTIATE_TEST_SUITE_P(Titles, IcecastTitleTest,
                         testing::Values(TitleCase{"LatinMp3", Codec::mp3, "Artist - Song (Live) & more 100%"},
                                         TitleCase{"CyrillicMp3", Codec::mp3, "Океан Ельзи - Обійми"},
                                         TitleCase{"MixedMp3", Codec::mp3, "Ґанок / Їжак — «ēxtra» ♫"},
                                         TitleCase{"CyrillicAac", Codec::aac, "Скрябін - Старі фотографії"}),
                         [](const testing::TestParamInfo<TitleCase> &info) { return info.param.label; });

TEST_F(IcecastServerPeerTest, TitleBytesPassUnconverted)
{
    const auto fed = icecast->startSource(QStringLiteral("/legacy.mp3"));
    ASSERT_TRUE(fed) << fed.error();
    RawListener listener;
    ASSERT_TRUE(listener.open(icecast->port(), QStringLiteral("/legacy.mp3"), true));
    // "Привіт" in Windows-1251, as old station software sends it.
    const QByteArray windows1251("\xcf\xf0\xe8\xe2\xb3\xf2");
    // These six bytes aren't valid UTF-8, so a conversion anywhere on the way would change them
    // and the byte comparison below would fail.
    const auto set = icecast->setTitleBytes(QStringLiteral("/legacy.mp3"), windows1251);
    ASSERT_TRUE(set) << set.error();
    EXPECT_TRUE(listener.waitForTitle(windows1251, readTimeoutMs)) << listener.lastTitle().toHex().toStdString();
}

TEST_F(IcecastServerPeerTest, VorbisTitleArrivesInANewCommentHeader)
{
    const auto fed = icecast->startSource(QStringLiteral("/title.ogg"), Codec::vorbis);
    ASSERT_TRUE(fed) << fed.error();
    RawListener listener;
    ASSERT_TRUE(listener.open(icecast->port(), QStringLiteral("/title.ogg"), true));
    const auto set = icecast->setTitle(QStringLiteral("/title.ogg"), QStringLiteral("Пісня"));
    ASSERT_TRUE(set) << set.error();
    const QByteArray comment = "title=" + QStringLiteral("Пісня").toUtf8();
    QByteArray seen;
    // Ogg has no ICY blocks, so the raw stream is searched for the comment's bytes. The reads add
    // up in `seen` because the text may be split between two of them, and the limit is long
    // because the new header takes some seconds.
    EXPECT_TRUE(PeerTools::waitFor([&] {
        seen += listener.readFor(200);
        return seen.contains(comment);
    }, 20000));
}

TEST_F(IcecastServerPeerTest, OggMountsWithoutTitleSupportSayNo)
{
    for (const Codec codec : {Codec::opus, Codec::flac}) {
        const QString mount = codec == Codec::opus ? QStringLiteral("/refuse.opus") : QStringLiteral("/refuse.flac");
        // The source must be up first, so that the refusal below is about the title and not about
        // a missing mount.
        const auto fed = icecast->startSource(mount, codec);
        ASSERT_TRUE(fed) << fed.error();
        const auto set = icecast->setTitle(mount, QStringLiteral("x"));
        EXPECT_FALSE(set) << mount.toStdString();
    }
    // A mount that doesn't exist must be an error as well.
    const auto unknown = icecast->setTitle(QStringLiteral("/absent.mp3"), QStringLiteral("x"));
    EXPECT_FALSE(unknown);
}

struct CodecCase {
    // Serves as the test's name and as the mount's path, so it must suit both.
    const char *label;
    Codec codec;
    const char *contentType;
    const char *probedCodec;
    std::optional<MediaFixtures::Kind> file; // fed from this file instead of a sine
};

class IcecastCodecTest : public IcecastServerPeerTest, public testing::WithParamInterface<CodecCase> {};

TEST_P(IcecastCodecTest, MountServesAudioOfItsCodec)
{
    const CodecCase &row = GetParam();
    IcecastServer::Source source(row.codec);
    if (row.file) {
        const auto file = MediaFixtures::path(*row.file);
        ASSERT_TRUE(file) << file.error();
        source.file = *file;
    }
    const QString mount = QStringLiteral("/%1").arg(QString::fromLatin1(row.label));
    const auto fed = icecast->startSource(mount, source);
    ASSERT_TRUE(fed) << fed.error();

    RawListener listener;
    ASSERT_TRUE(listener.open(icecast->port(), mount, false)) << icecast->describe().toStdString();
    EXPECT_EQ(listener.header("content-type"), row.contentType);
    // The helper and the real server must agree, so the expected type is checked against each.
    EXPECT_EQ(IcecastServer::contentType(row.codec).toUtf8(), row.contentType);
    // Enough for the stream's headers and some packets.
    const QByteArray audio = listener.readAudio(8192, readTimeoutMs);
    ASSERT_EQ(audio.size(), 8192) << icecast->describe().toStdString();
    QByteArray whole = audio;
    // The last "OggS" starts a page that may be incomplete, so the data is cut there: with pages
    // at 0, 4000 and 8000, the 8192 bytes shrink to 8000.
    if (QByteArray(row.contentType) == "audio/ogg") {
        EXPECT_TRUE(audio.startsWith("OggS")) << "a new listener starts at the stream's headers";
        // ffprobe gives up on an Ogg file that ends inside a page.
        whole.truncate(qMax<qsizetype>(audio.lastIndexOf("OggS"), 0));
    }

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("received"));
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(whole);
    // Closing writes out buffered data before the file is probed by its path.
    out.close();
    const auto probe = MediaFixtures::probe(path);
    ASSERT_TRUE(probe) << probe.error();
    EXPECT_EQ(probe->codec, row.probedCodec);
    EXPECT_EQ(probe->channels, 2);
}

// Vorbis, Opus and FLAC share one content type, so only the probed codec tells them apart. The
// last two rows feed a file of another format, which shows that the source re-encodes it.
INSTANTIATE_TEST_SUITE_P(
    Codecs, IcecastCodecTest,
    testing::Values(CodecCase{"mp3", Codec::mp3, "audio/mpeg", "mp3", std::nullopt},
                    CodecCase{"aac", Codec::aac, "audio/aac", "aac", std::nullopt},
                    CodecCase{"vorbis", Codec::vorbis, "audio/ogg", "vorbis", std::nullopt},
                    CodecCase{"opus", Codec::opus, "audio/ogg", "opus", std::nullopt},
                    CodecCase{"flac", Codec::flac, "audio/ogg", "flac", std::nullopt},
                    CodecCase{"mp3FromFile", Codec::mp3, "audio/mpeg", "mp3", MediaFixtures::Kind::flac},
                    CodecCase{"opusFromFile", Codec::opus, "audio/ogg", "opus", MediaFixtures::Kind::mp3}),
    [](const testing::TestParamInfo<CodecCase> &info) { return info.param.label; });

TEST_F(IcecastServerPeerTest, EndedSourceClosesListenersAndDropsTheMount)
{
    // Both rounds use the same mount, so the second also shows that the name is free again after a
    // stop.
    for (const bool kill : {false, true}) {
        const auto fed = icecast->startSource(QStringLiteral("/ending.mp3"));
        ASSERT_TRUE(fed) << fed.error();
        RawListener listener;
        ASSERT_TRUE(listener.open(icecast->port(), QStringLiteral("/ending.mp3"), true));
        const auto ended = kill ? icecast->killSource(QStringLiteral("/ending.mp3"))
                                : icecast->stopSource(QStringLiteral("/ending.mp3"));
        ASSERT_TRUE(ended) << ended.error();
        // The mount is already gone by now, but the listener may still have audio queued;
        // waitForClose() drains it on the way to the close.
        EXPECT_TRUE(listener.waitForClose(readTimeoutMs)) << (kill ? "killed" : "stopped");
        const auto listed = icecast->mounts();
        ASSERT_TRUE(listed) << listed.error();
        EXPECT_FALSE(listed->contains(QStringLiteral("/ending.mp3")));
    }
}

TEST_F(IcecastServerPeerTest, PausedSourceStallsListenersUntilResumed)
{
    const auto fed = icecast->startSource(QStringLiteral("/stall.mp3"));
    ASSERT_TRUE(fed) << fed.error();
    RawListener listener;
    ASSERT_TRUE(listener.open(icecast->port(), QStringLiteral("/stall.mp3"), false));
    // Proves that audio flows before the pause, so the later silence can't come from a source that
    // never started.
    ASSERT_EQ(listener.readAudio(2000, readTimeoutMs).size(), 2000);

    icecast->pauseSource(QStringLiteral("/stall.mp3"));
    // What was already on its way drains; then nothing comes while the connection stays open.
    ASSERT_TRUE(PeerTools::waitFor([&] { return listener.readFor(400).isEmpty(); }, readTimeoutMs));
    // A second, longer silence rules out a mere gap between two reads. The whole pause must stay
    // under sourceTimeoutSeconds, 10 by default, or Icecast drops the mount.
    EXPECT_TRUE(listener.readFor(600).isEmpty());

    icecast->resumeSource(QStringLiteral("/stall.mp3"));
    // The silent reads left the buffer empty, so these bytes are new. They also show that the
    // connection stayed open, since readFor() returns empty for a closed one too.
    EXPECT_EQ(listener.readAudio(2000, readTimeoutMs).size(), 2000);
}

// Doesn't use the fixture, because it needs two servers and must see them end inside the test.
TEST(IcecastServerPeer, ServersRunSideBySideAndEndWithTheirObject)
{
    VELUMORA_SKIP_WITHOUT(IcecastServer::programs());
    quint16 firstPort = 0;
    {
        IcecastServer first;
        IcecastServer second;
        const auto firstStarted = first.start();
        ASSERT_TRUE(firstStarted) << firstStarted.error();
        const auto secondStarted = second.start();
        ASSERT_TRUE(secondStarted) << secondStarted.error();
        EXPECT_NE(first.port(), second.port());
        EXPECT_NE(first.adminPassword(), second.adminPassword());
        EXPECT_NE(first.sourcePassword(), first.adminPassword());

        // The mount goes on one server only; the other one's list then shows whether the two share
        // anything.
        const auto fed = first.startSource(QStringLiteral("/only-here.mp3"));
        ASSERT_TRUE(fed) << fed.error();
        const auto otherMounts = second.mounts();
        ASSERT_TRUE(otherMounts) << otherMounts.error();
        EXPECT_FALSE(otherMounts->contains(QStringLiteral("/only-here.mp3")));

        // The user name is right, so the 401 is for the password alone.
        const auto wrongPassword = PeerTools::httpGet(first.port(), "/admin/listmounts", QStringLiteral("admin"),
                                                      QStringLiteral("hackme"));
        ASSERT_TRUE(wrongPassword) << wrongPassword.error();
        EXPECT_EQ(wrongPassword->status, 401);
        // Copied out because the check after the block needs the port when the object no longer
        // exists.
        firstPort = first.port();
    }
    // Both servers were destroyed at the end of the block above, so nothing may listen on the port
    // any more.
    EXPECT_FALSE(PeerTools::acceptsConnections(firstPort));
}

} // namespace
