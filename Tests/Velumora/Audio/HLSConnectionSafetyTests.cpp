// What the HLS client refuses to do whatever a playlist asks: fetch anything but http and https,
// follow master playlists without end, or read bodies without bound.
#include "Velumora/Audio/HLSConnection.h"

#include "Support/HLSRecorder.h"
#include "Support/HLSTestMedia.h"
#include "Support/HttpFixture.h"
#include "Support/QtPrinters.h"
#include "Support/TestCertificates.h"
#include "VelumoraCore/Localization.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace HLSTestMedia;
using Failure = HLSConnection::Failure;
using Response = HttpFixture::Response;

namespace {

const QByteArray hlsType = "application/vnd.apple.mpegurl";

// local.ts is a playable segment with the title "Local secret", so a client that did read it would
// report a title and audio. That is why tests here check that both stay empty as well as comparing
// the end's text.
class HLSSafety : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.isListening()) << server.errorString().toStdString();
        // Expected texts are asked of description() inside the test bodies, after this line, so
        // both sides of a comparison are in the same language.
        ASSERT_TRUE(Localization::install(QStringLiteral("uk")));
        ASSERT_TRUE(folder.isValid());
        // A local file that a playlist might try to have read.
        QFile secret(folder.filePath(QStringLiteral("local.ts")));
        // The file object is local to SetUp. Leaving the function closes it and flushes the
        // segment to disk before a test body runs.
        ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
        secret.write(tsSegment(0, QStringLiteral("Local secret")));
    }
    // Looks only at the fixture's own recorder. A test that opens local recorders has to check
    // theirs itself, as the https test does.
    void TearDown() override { EXPECT_EQ(recorder.brokenPromise(), ""); }

    // The encoded form is plain ASCII bytes, so it can go unchanged into a playlist line or a
    // redirect's target.
    [[nodiscard]] QByteArray localAddress() const
    {
        return QUrl::fromLocalFile(folder.filePath(QStringLiteral("local.ts"))).toEncoded();
    }
    // Joins the requested paths with spaces, so that a case can state both the requests and their
    // order in one literal such as "/start.m3u8 /media.m3u8".
    [[nodiscard]] QString paths() const
    {
        QStringList list;
        for (const HttpFixture::Request &request : server.requests())
            list.append(QString::fromUtf8(request.path()));
        return list.join(u' ');
    }

    // Members are destroyed in reverse order: the folder goes first, then the recorder, and the
    // server last, so the client never outlives the server it talks to.
    HttpFixture server;
    HLSRecorder recorder;
    QTemporaryDir folder;
};

// --- Schemes

struct SchemeCase {
    // Also becomes the test's name once other characters are turned into underscores, so two cases
    // must still differ after that.
    const char *name;
    // The placeholder is needed because the table is built before SetUp has made the folder; the
    // test body fills in the address.
    QByteArray playlist; // "$LOCAL" stands for the file: address of a local segment
    const char *requests; // paths requested, in order
};

class HLSSchemes : public HLSSafety, public testing::WithParamInterface<SchemeCase> {};

// The list of requests is the strongest check here. An empty title and audio would also result
// from a failed read, but the paths show how far the client went before it refused.
TEST_P(HLSSchemes, OnlyHttpAndHttpsAreFetched)
{
    const SchemeCase &c = GetParam();
    QByteArray text = c.playlist;
    text.replace("$LOCAL", localAddress());
    server.route("/start.m3u8", Response::ok(text, hlsType));
    // Registered for all cases, though only the last one names it. In the others a request for it
    // would show up as an extra path.
    server.route("/media.m3u8", Response::ok(oneSegmentPlaylist(localAddress()), hlsType));
    recorder.open(server.url(QStringLiteral("/start.m3u8")));
    ASSERT_TRUE(recorder.waitForEnd()) << c.name;
    EXPECT_EQ(recorder.endText(), Failure::notAudio().description()) << c.name;
    EXPECT_TRUE(recorder.titles().isEmpty()) << c.name;
    EXPECT_TRUE(recorder.audio().isEmpty()) << c.name;
    EXPECT_EQ(paths(), QString::fromLatin1(c.requests)) << c.name;
}

// In the first five cases the start playlist itself names the forbidden address, so one request is
// expected. In the last the variant is plain http and is fetched, and the refusal comes one level
// down, at the segment: two requests.
INSTANTIATE_TEST_SUITE_P(Table, HLSSchemes, testing::Values(
    SchemeCase{"file segment", oneSegmentPlaylist("$LOCAL"), "/start.m3u8"},
    SchemeCase{"data segment", oneSegmentPlaylist("data:video/mp2t;base64,RzQ="), "/start.m3u8"},
    SchemeCase{"ftp segment", oneSegmentPlaylist("ftp://127.0.0.1/s.ts"), "/start.m3u8"},
    SchemeCase{"file variant", "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1\nfile:///etc/hostname\n", "/start.m3u8"},
    SchemeCase{"file rendition", "#EXTM3U\n#EXT-X-MEDIA:TYPE=AUDIO,URI=\"file:///etc/hostname\"\n", "/start.m3u8"},
    SchemeCase{"http variant whose media names a file", "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1\n/media.m3u8\n",
               "/start.m3u8 /media.m3u8"}),
    [](const testing::TestParamInfo<SchemeCase> &info) {
        // GoogleTest accepts only letters, digits and underscores in a parameter's name, so "file
        // segment" becomes "file_segment". The cast is needed because isalnum is undefined for
        // negative char values.
        std::string name = info.param.name;
        for (char &ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

TEST_F(HLSSafety, AStartAddressThatIsNotHttpIsNotRead)
{
    // The file exists and holds valid audio, so the failure comes from the address and not from a
    // missing or broken file.
    recorder.open(QUrl::fromLocalFile(folder.filePath(QStringLiteral("local.ts"))));
    ASSERT_TRUE(recorder.waitForEnd());
    EXPECT_EQ(recorder.endText(), Failure::notAudio().description());
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(HLSSafety, ARedirectToAFileIsNotFollowed)
{
    server.route("/list.m3u8", Response::ok(oneSegmentPlaylist("/s.ts"), hlsType));
    // The segment's own address is http and passes a check of the playlist. The file address
    // appears only in the server's answer, so it has to be refused at the redirect.
    server.route("/s.ts", Response::redirect(localAddress()));
    recorder.open(server.url(QStringLiteral("/list.m3u8")));
    ASSERT_TRUE(recorder.waitForEnd());
    EXPECT_EQ(recorder.endText(), Failure::notAudio().description());
    EXPECT_TRUE(recorder.titles().isEmpty());
    EXPECT_TRUE(recorder.audio().isEmpty());
}

TEST_F(HLSSafety, RedirectsBetweenHttpAddressesAreFollowed)
{
    server.route("/old.m3u8", Response::redirect("/list.m3u8", 301));
    server.route("/list.m3u8", Response::ok(oneSegmentPlaylist("/moved.ts"), hlsType));
    // This redirect gives an absolute address and the first one a bare path, so both forms are
    // covered, along with the statuses 301 and 302.
    server.route("/moved.ts", Response::redirect(server.url(QStringLiteral("/s.ts")).toEncoded(), 302));
    server.route("/s.ts", Response::ok(tsSegment(5), "video/mp2t"));
    recorder.open(server.url(QStringLiteral("/old.m3u8")));
    ASSERT_TRUE(recorder.waitForEnd());
    EXPECT_EQ(recorder.endText(), QString());
    EXPECT_EQ(recorder.audio(), audioOf(5));
    // The media playlist's address is where it was finally read from.
    ASSERT_TRUE(recorder.head());
    EXPECT_EQ(recorder.head()->url, server.url(QStringLiteral("/list.m3u8")));
}

// A secure stream never goes on over plain http: neither its playlist nor a segment follows a
// redirect there, and the plain server hears nothing.
TEST_F(HLSSafety, ARedirectFromHttpsToHttpIsRefused)
{
    VELUMORA_TRUST_TEST_CERTIFICATES();
    HttpFixture secure(HttpFixture::Options{HttpFixture::Security::tls});
    ASSERT_TRUE(secure.isListening()) << secure.errorString().toStdString();
    // The plain server offers a complete, playable stream with segment 5, while the secure one
    // serves segment 6. A redirect wrongly followed would therefore play and be noticed, instead
    // of failing for some other reason.
    server.route("/list.m3u8", Response::ok(oneSegmentPlaylist(server.url(QStringLiteral("/s.ts")).toEncoded()), hlsType));
    server.route("/s.ts", Response::ok(tsSegment(5), "video/mp2t"));
    secure.route("/old.m3u8", Response::redirect(server.url(QStringLiteral("/list.m3u8")).toEncoded(), 301));
    secure.route("/list.m3u8", Response::ok(oneSegmentPlaylist("/moved.ts"), hlsType));
    secure.route("/moved.ts", Response::redirect(server.url(QStringLiteral("/s.ts")).toEncoded(), 302));
    secure.route("/s.ts", Response::ok(tsSegment(6), "video/mp2t"));
    // The control case: its segment redirects too, but stays on https, so it must play. It shows
    // that the downgrade is refused, not redirects as such.
    secure.route("/safe.m3u8", Response::ok(oneSegmentPlaylist("/hop.ts"), hlsType));
    secure.route("/hop.ts", Response::redirect("/s.ts", 302));
    struct Case {
        const char *name;
        const char *start;
        QString expected;
    };
    const Case cases[] = {
        {"playlist", "/old.m3u8", StreamConnection::Failure::insecureRedirect().description()},
        {"segment", "/list.m3u8", StreamConnection::Failure::insecureRedirect().description()},
        {"secure to secure", "/safe.m3u8", QString()},
    };
    for (const Case &c : cases) {
        HLSRecorder local;
        local.open(secure.url(QString::fromLatin1(c.start)));
        ASSERT_TRUE(local.waitForEnd()) << c.name;
        EXPECT_EQ(local.endText(), c.expected) << c.name;
        // An expected text that is empty means the stream plays, and the audio must then be the
        // secure server's segment 6. A refused case must deliver no bytes.
        EXPECT_EQ(local.audio(), c.expected.isEmpty() ? audioOf(6) : QByteArray()) << c.name;
        EXPECT_EQ(local.brokenPromise(), "") << c.name;
    }
    // Counted once after the loop, so it covers all three cases together.
    EXPECT_EQ(server.requestCount(), 0) << paths().toStdString();
}

// --- Master levels

TEST_F(HLSSafety, AVariantThatAnswersWithAMasterPlaylistIsNotFollowed)
{
    struct Case {
        const char *name;
        QByteArray master;
        // Two requests are the start playlist and the one playlist it names. For "itself" the same
        // path is asked for twice.
        int requests;
    };
    const Case cases[] = {
        {"itself", "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=128000\n/master.m3u8\n", 2},
        {"another master", "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=128000\n/second.m3u8\n", 2},
        {"a rendition that is a master", "#EXTM3U\n#EXT-X-MEDIA:TYPE=AUDIO,URI=\"/second.m3u8\"\n", 2},
    };
    // This second master leads to a media playlist and a segment that would play. Following it
    // would give an empty end text and more than two requests.
    server.route("/second.m3u8", Response::ok("#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1\n/media.m3u8\n", hlsType));
    server.route("/media.m3u8", Response::ok(oneSegmentPlaylist("/s.ts"), hlsType));
    server.route("/s.ts", Response::ok(tsSegment(0), "video/mp2t"));
    for (const Case &c : cases) {
        // Without this the count would add up over the cases and the second would already see
        // four.
        server.clearRequests();
        server.route("/master.m3u8", Response::ok(c.master, hlsType));
        HLSRecorder local;
        local.open(server.url(QStringLiteral("/master.m3u8")));
        ASSERT_TRUE(local.waitForEnd()) << c.name;
        EXPECT_EQ(local.endText(), Failure::notAudio().description()) << c.name;
        EXPECT_EQ(server.requestCount(), c.requests) << c.name;
    }
}

// --- Body bounds

TEST_F(HLSSafety, APlaylistIsReadUpToItsBoundAndNoFurther)
{
    // Exactly at the bound: read. One byte more: refused.
    const QByteArray playlist = oneSegmentPlaylist("/s.ts");
    const qint64 bound = HLSConnection::Settings().playlistLimit;
    // Pins the default at 512 KiB, so a change of the setting has to be made here knowingly as
    // well.
    ASSERT_EQ(bound, 524288);
    QByteArray exact = playlist + "#";
    // Fills one line begun with "#" up to the limit. With a playlist of 100 bytes, "#" makes 101,
    // then 524186 times "x" and the newline give 524288.
    exact += QByteArray(bound - exact.size() - 1, 'x') + "\n";
    ASSERT_EQ(exact.size(), bound);
    server.route("/s.ts", Response::ok(tsSegment(0), "video/mp2t"));
    for (const auto &[body, expected] : {std::pair{exact, QString()}, std::pair{exact + "x", Failure::notAudio().description()}}) {
        server.route("/list.m3u8", Response::ok(body, hlsType));
        HLSRecorder local;
        // The read goes by the settings from quick(), so the test needs those to keep the default
        // playlistLimit measured above.
        local.open(server.url(QStringLiteral("/list.m3u8")), std::nullopt, HLSRecorder::quick());
        ASSERT_TRUE(local.waitForEnd()) << body.size();
        EXPECT_EQ(local.endText(), expected) << body.size();
    }
}

TEST_F(HLSSafety, AnEndlessPlaylistIsAbortedWhileReading)
{
    server.route("/list.m3u8", Response("HTTP/1.1 200 OK").header("Content-Type", hlsType).write("#EXTM3U\n").repeat("#EXT-X-COMMENT\n"));
    recorder.open(server.url(QStringLiteral("/list.m3u8")));
    ASSERT_TRUE(recorder.waitForEnd());
    EXPECT_EQ(recorder.endText(), Failure::notAudio().description());
    // The end event alone does not show that the transfer stopped. Having no connection left open
    // does.
    EXPECT_TRUE(server.waitForOpenConnections(0));
}

TEST_F(HLSSafety, ASegmentIsReadUpToItsBoundAndNoFurther)
{
    auto settings = HLSRecorder::quick();
    settings.segmentLimit = 64 * 1024;
    // Padding with 0xFF contains no transport-stream sync byte (0x47), so it adds size but no
    // packets, and the expected audio is still that of segment 3.
    const QByteArray atBound = tsSegment(3) + QByteArray(settings.segmentLimit - tsSegment(3).size(), char(0xFF));
    ASSERT_EQ(atBound.size(), settings.segmentLimit);
    struct Case {
        const char *name;
        Response answer;
        QString expected;
    };
    // An oversized segment ends as unsupported, unlike an oversized playlist, which ends as not
    // audio. The endless body repeats blocks of 188 bytes, the length of one transport-stream
    // packet.
    const Case cases[] = {
        {"at the bound", Response::ok(atBound, "video/mp2t"), QString()},
        {"one byte over", Response::ok(atBound + "x", "video/mp2t"), Failure::unsupported().description()},
        {"endless", Response("HTTP/1.1 200 OK").header("Content-Type", "video/mp2t").write(tsSegment(3)).repeat(QByteArray(188, char(0xFF))),
         Failure::unsupported().description()},
    };
    server.route("/list.m3u8", Response::ok(oneSegmentPlaylist("/s.ts"), hlsType));
    for (const Case &c : cases) {
        server.route("/s.ts", c.answer);
        HLSRecorder local;
        local.open(server.url(QStringLiteral("/list.m3u8")), std::nullopt, settings);
        ASSERT_TRUE(local.waitForEnd()) << c.name;
        EXPECT_EQ(local.endText(), c.expected) << c.name;
        if (c.expected.isEmpty()) {
            EXPECT_EQ(local.audio(), audioOf(3)) << c.name;
        } else {
            // The oversized bodies begin with a valid segment, so empty audio shows that nothing
            // is passed on from a body that breaks the bound.
            EXPECT_TRUE(local.audio().isEmpty()) << c.name;
        }
    }
    EXPECT_TRUE(server.waitForOpenConnections(0));
}

} // namespace
