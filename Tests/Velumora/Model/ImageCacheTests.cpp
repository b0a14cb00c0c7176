/*
 * Drives the image cache against a local TLS server and checks which answers become pictures,
 * which are remembered as failures and which may be asked for again. A typical test sets a route,
 * builds a cache over a temporary folder and waits for the callback, then compares the answer with
 * the files on disk and the server's count of requests. Folder, clock and server belong to the
 * fixture and outlive the caches, so a second cache acts as a restart and shifting the clock ages
 * a marker. The shared cache is tested in a child process, because its end comes with the
 * application object.
 */
#include "Velumora/Model/Services/ImageCache.h"

#include "ManualServiceClock.h"
#include "Support/ChildTest.h"
#include "Support/HttpFixture.h"
#include "Support/QtPrinters.h"
#include "Support/TestCertificates.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageWriter>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QtEndian>

#include <atomic>
#include <iostream>

using namespace std::chrono_literals;
using Response = HttpFixture::Response;

namespace {

// Encodes in memory. The format has to be named because a buffer has no file name to take it from.
// A failed write fails the test but still returns, with whatever bytes there are.
QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
    return bytes;
}

// One flat colour, so that large pictures make small files and the same arguments give the same
// bytes; one test compares a stored file with a fresh call.
QByteArray picture(int width, int height, const char *format = "png")
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(QColor(20, 120, 200));
    return encoded(image, format);
}

// The checksum that PNG chunks carry, worked out bit by bit: it starts with all bits set and is
// inverted at the end.
quint32 crc32(const QByteArray &bytes)
{
    quint32 crc = 0xFFFFFFFF;
    for (const char byte : bytes) {
        // The cast matters where char is signed: a byte of 0xFF would otherwise widen to
        // 0xFFFFFFFF and disturb the upper 24 bits.
        crc ^= quint8(byte);
        // 0 - (crc & 1) is all ones when the low bit is set and zero otherwise, so the constant is
        // mixed in only for a set bit, without a branch.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
    }
    return ~crc;
}

// A small PNG whose header claims the given size.
QByteArray pngClaiming(quint32 width, quint32 height)
{
    QByteArray png = picture(4, 4);
    // Signature (8), chunk length (4), "IHDR" (4), then width and height; the CRC covers type and data.
    qToBigEndian(width, png.data() + 16);
    // Width starts at 8 + 4 + 4 = 16 and takes four bytes, so height is at 20.
    qToBigEndian(height, png.data() + 20);
    // Comes after both sizes are written, since it covers them. Type (4) and data (13) make 17
    // bytes from 12, so the checksum itself sits at 12 + 17 = 29. With a stale one the file would
    // be refused as damaged, not for its claimed size.
    qToBigEndian(crc32(png.mid(12, 17)), png.data() + 29);
    return png;
}

// The type is separate from the bytes, so a test can send a picture under a vague type, or text
// that calls itself a picture.
Response image(const QByteArray &bytes, const QByteArray &type = "image/png")
{
    return Response::ok(bytes, type);
}

// Takes the whole status line and announces the body's exact length, so an error answer is
// complete and can't be mistaken for one that was cut off.
Response status(const char *line, const QByteArray &body = {}, const QByteArray &type = "text/plain")
{
    return Response(line).header("Content-Type", type).header("Content-Length", QByteArray::number(body.size())).header("Connection", "close").write(body);
}

// Shared ground for the tests that need a server. Caches are made by the tests themselves, so one
// test can end a cache and open another over the same files.
class ImageCacheTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Comes before the server is made; when it skips the test, server stays null.
        VELUMORA_TRUST_TEST_CERTIFICATES();
        server = std::make_unique<HttpFixture>(HttpFixture::Options{HttpFixture::Security::tls, false});
        ASSERT_TRUE(server->isListening()) << server->errorString().toStdString();
        ASSERT_TRUE(folder.isValid());
    }

    // Each call gives a cache with empty memory over the same folder, so whatever it finds without
    // a request came from disk. Tests of stalled or absent servers pass a shorter timeout.
    std::unique_ptr<ImageCache> makeCache(std::chrono::milliseconds timeout = 15s)
    {
        ImageCache::Options options;
        options.folder = folder.filePath("Images");
        options.clock = &clock;
        options.timeout = timeout;
        return std::make_unique<ImageCache>(options);
    }

    // Turns the callback into a plain return value. The minimum is the shorter side a downloaded
    // picture must have; the tests use 96 for logos and 0 for covers.
    ImageCache::Answer loadAndWait(ImageCache &cache, const QUrl &address, int minimumPixels)
    {
        bool arrived = false;
        ImageCache::Answer answer;
        cache.load(address, minimumPixels, &receiver, [&](ImageCache::Answer a) {
            arrived = true;
            answer = std::move(a);
            // Answers must arrive on the receiver's thread. That is also why plain local variables
            // are enough here, without a lock.
            EXPECT_EQ(QThread::currentThread(), receiver.thread());
        });
        // Twenty seconds is longer than the default 15-second timeout, so a load that times out
        // still delivers its answer. If none comes, the test fails and an empty Answer is
        // returned.
        EXPECT_TRUE(eventually([&] { return arrived; }, 20000));
        return answer;
    }

    // Picture and marker share one name: the picture has no extension, and the marker adds
    // ".miss". The name comes from the address as given, before any change of scheme.
    QString pathOf(const QUrl &address, const char *extension = "") const
    {
        return QDir(folder.filePath("Images")).filePath(ImageCache::name(address) + QLatin1String(extension));
    }
    bool hasMarker(const QUrl &address) const { return QFile::exists(pathOf(address, ".miss")); }

    std::unique_ptr<HttpFixture> server;
    QTemporaryDir folder;
    // Starts at the real time; tests then shift it, so seven days pass without waiting.
    ManualServiceClock clock{QDateTime::currentDateTimeUtc()};
    QObject receiver;
};

// The marker belongs to the address, not to the minimum: a picture refused as a logo also blocks
// later requests that would have accepted its size.
TEST_F(ImageCacheTest, SmallLogoLeavesAMarkerThatBlocksCoversForSevenDays)
{
    server->route("/small.png", image(picture(64, 64)));
    const QUrl address = server->url("/small.png");
    auto cache = makeCache();
    EXPECT_FALSE(loadAndWait(*cache, address, 96).image);
    EXPECT_TRUE(hasMarker(address));
    // The bytes that were too small are not kept, which is why the last load needs a second
    // request.
    EXPECT_FALSE(QFile::exists(pathOf(address)));

    // A minimum of 0 would accept 64 pixels, yet the marker answers first. The answer is final for
    // now, so retryLater is false and the server is not asked.
    const ImageCache::Answer cover = loadAndWait(*cache, address, 0);
    EXPECT_FALSE(cover.image);
    EXPECT_FALSE(cover.retryLater);
    EXPECT_EQ(server->requestCount(), 1);

    // Seven days are 604800 seconds, so this is the last second in which the marker holds.
    clock.shiftWall(std::chrono::seconds(604799));
    EXPECT_FALSE(loadAndWait(*cache, address, 0).image);
    EXPECT_EQ(server->requestCount(), 1);
    // Exactly seven days on, the marker no longer blocks.
    clock.shiftWall(1s);
    const ImageCache::Answer again = loadAndWait(*cache, address, 0);
    ASSERT_TRUE(again.image);
    EXPECT_EQ(again.image->size(), QSize(64, 64));
    EXPECT_EQ(server->requestCount(), 2);
    // A stored picture takes the marker's place; the two must not stand side by side for one
    // address.
    EXPECT_FALSE(hasMarker(address));
    EXPECT_TRUE(QFile::exists(pathOf(address)));
}

// After the clock goes back an hour, the marker's age is minus one hour. A test for "younger than
// seven days" alone would go on blocking for seven days and an hour.
TEST_F(ImageCacheTest, AMarkerDatedInTheFutureIsExpired)
{
    server->route("/a.png", status("HTTP/1.1 404 Not Found"));
    const QUrl address = server->url("/a.png");
    auto cache = makeCache();
    EXPECT_FALSE(loadAndWait(*cache, address, 0).image);
    ASSERT_TRUE(hasMarker(address));
    clock.shiftWall(-std::chrono::hours(1)); // the clock was set back
    server->route("/a.png", image(picture(10, 10)));
    EXPECT_TRUE(loadAndWait(*cache, address, 0).image);
    EXPECT_EQ(server->requestCount(), 2);
}

// The minimum is applied to downloads only. Once stored as a cover, a 64-pixel picture is given to
// a caller who asks for 96, from memory and from disk alike.
TEST_F(ImageCacheTest, StoredPictureIsGivenWhateverTheMinimum)
{
    server->route("/cover.png", image(picture(64, 64)));
    const QUrl address = server->url("/cover.png");
    {
        // The inner scope ends this cache and its memory, so that the one after it has only the
        // files to read.
        auto cache = makeCache();
        EXPECT_TRUE(loadAndWait(*cache, address, 0).image);
        // From memory.
        EXPECT_TRUE(loadAndWait(*cache, address, 96).image);
    }
    // From disk, after a restart.
    auto cache = makeCache();
    const ImageCache::Answer answer = loadAndWait(*cache, address, 96);
    ASSERT_TRUE(answer.image);
    EXPECT_EQ(ImageCache::pixels(*answer.image), 64);
    // Three loads, one request: the first alone reached the server.
    EXPECT_EQ(server->requestCount(), 1);
}

TEST_F(ImageCacheTest, HttpIsFetchedAsHttpsAndNamedAsGiven)
{
    server->route("/logo.png", image(picture(128, 128)));
    QUrl plain = server->url("/logo.png");
    // The port stays the TLS server's, so a request sent as plain http would not be answered.
    plain.setScheme("http");
    auto cache = makeCache();
    const ImageCache::Answer answer = loadAndWait(*cache, plain, 96);
    ASSERT_TRUE(answer.image);
    ASSERT_EQ(server->requestCount(), 1); // the TLS server took the request: it came as https
    EXPECT_EQ(server->requests()[0].target, QByteArray("/logo.png"));
    EXPECT_TRUE(server->requests()[0].header("User-Agent").value_or("").startsWith("Velumora/"));
    EXPECT_TRUE(QFile::exists(pathOf(plain)));
    QUrl secure = plain;
    secure.setScheme("https");
    // The name is hashed from the http address, so the https form of the same picture has a file
    // of its own.
    EXPECT_FALSE(QFile::exists(pathOf(secure)));
}

// Refused addresses get no picture and no marker, so nothing is written for them.
TEST_F(ImageCacheTest, OtherSchemesAreNeverFetched)
{
    QFile local(folder.filePath("local.png"));
    ASSERT_TRUE(local.open(QIODevice::WriteOnly));
    // A valid, large picture that really exists: if the cache did open local files, this one would
    // be found and the test would fail.
    local.write(picture(200, 200));
    local.close();
    auto cache = makeCache();
    // The last address has an accepted scheme but no host, and must be refused like the others.
    for (const QUrl &address : {QUrl::fromLocalFile(local.fileName()), QUrl("data:image/png;base64," + picture(8, 8).toBase64()),
                                QUrl("ftp://127.0.0.1/x.png"), QUrl("qrc:/Resources/x.png"), QUrl("https:///nohost.png")}) {
        const ImageCache::Answer answer = loadAndWait(*cache, address, 0);
        EXPECT_FALSE(answer.image) << address.toString().toStdString();
        EXPECT_FALSE(hasMarker(address));
    }
}

struct MarkerCase {
    const char *name;
    // A function, so the bodies are encoded while the test runs and not when the table is
    // registered; a failed encoding is then reported in its own test.
    std::function<Response()> response;
    // True for an answer that asking again soon would not change, false for one that may be
    // temporary.
    bool marker;
};

// Lets googletest print the case's name in place of its raw bytes.
std::ostream &operator<<(std::ostream &out, const MarkerCase &c)
{
    return out << c.name;
}

class ImageCacheMarkers : public ImageCacheTest, public testing::WithParamInterface<MarkerCase> {};

// Marker and retryLater must be opposites in each case: either the failure is remembered or the
// caller is told to try again.
TEST_P(ImageCacheMarkers, OnlyLastingFailuresAreRemembered)
{
    if (!server)
        return; // skipped in SetUp
    server->route("/p", GetParam().response());
    const QUrl address = server->url("/p");
    // Short, because the stalling case ends only through this timeout.
    auto cache = makeCache(400ms);
    const ImageCache::Answer answer = loadAndWait(*cache, address, 0);
    EXPECT_FALSE(answer.image);
    EXPECT_EQ(hasMarker(address), GetParam().marker);
    EXPECT_EQ(answer.retryLater, !GetParam().marker);
    EXPECT_FALSE(QFile::exists(pathOf(address)));

    // Without a marker the next load asks again, and a good answer then is kept.
    server->route("/p", image(picture(32, 32)));
    const ImageCache::Answer next = loadAndWait(*cache, address, 0);
    // The server now has a good picture for everyone, but a marked address is not asked again and
    // so stays empty.
    EXPECT_EQ(next.image.has_value(), !GetParam().marker);
}

// The split is not simply by status class: 403, 404 and 410 leave a marker, while 408 and 429
// don't, nor do 500 and 503. A valid picture in the body of a 404 or 500 is ignored. Bytes that
// call themselves a PNG but don't decode are marked, while an HTML page is not, since a network's
// sign-in page may stand in front of the real picture.
INSTANTIATE_TEST_SUITE_P(Table, ImageCacheMarkers, testing::Values(
    MarkerCase{"NotFoundWithAPictureBody", [] { return status("HTTP/1.1 404 Not Found", picture(50, 50), "image/png"); }, true},
    MarkerCase{"Gone", [] { return status("HTTP/1.1 410 Gone"); }, true},
    MarkerCase{"Forbidden", [] { return status("HTTP/1.1 403 Forbidden"); }, true},
    MarkerCase{"PictureThatDoesNotDecode", [] { return image("not a picture at all", "image/png"); }, true},
    // Untyped bodies: a marker here comes from the claimed size alone.
    MarkerCase{"ClaimsThirtyThousandSquaredPng", [] { return image(pngClaiming(30000, 30000), "application/octet-stream"); }, true},
    MarkerCase{"ClaimsOverSixteenThousandWide", [] { return image(pngClaiming(20000, 10), "application/octet-stream"); }, true},
    // A format outside the list is refused although Qt could read it.
    MarkerCase{"FormatNotTaken", [] { return image(picture(20, 20, "ppm"), "application/octet-stream"); }, false},
    MarkerCase{"EmptyBody", [] { return image(QByteArray()); }, false},
    MarkerCase{"HtmlPage", [] { return Response::ok("<html><body>Sign in to the Wi-Fi</body></html>", "text/html"); }, false},
    MarkerCase{"Unavailable", [] { return status("HTTP/1.1 503 Service Unavailable"); }, false},
    MarkerCase{"ServerError", [] { return status("HTTP/1.1 500 Internal Server Error", picture(8, 8), "image/png"); }, false},
    MarkerCase{"TooManyRequests", [] { return status("HTTP/1.1 429 Too Many Requests"); }, false},
    MarkerCase{"RequestTimeout", [] { return status("HTTP/1.1 408 Request Timeout"); }, false},
    MarkerCase{"Stall", [] { return Response("HTTP/1.1 200 OK").header("Content-Type", "image/png").stall(); }, false},
    MarkerCase{"CutOff", [] { return Response("HTTP/1.1 200 OK").header("Content-Type", "image/png").header("Content-Length", "100000").write(picture(8, 8)).close(); }, false},
    MarkerCase{"RedirectToHttp", [] { return Response::redirect("http://127.0.0.1:9/x.png"); }, false}));

// A refused connection says nothing about the picture, so it must not block the address for seven
// days.
TEST_F(ImageCacheTest, NoServerMeansNoMarker)
{
    auto cache = makeCache(400ms);
    const QUrl address("https://127.0.0.1:9/nothing.png"); // the discard port: nothing listens
    const ImageCache::Answer answer = loadAndWait(*cache, address, 0);
    EXPECT_FALSE(answer.image);
    EXPECT_TRUE(answer.retryLater);
    EXPECT_FALSE(hasMarker(address));
}

// The relative target keeps the https scheme. The table above holds the opposite case, a redirect
// down to http, which is refused.
TEST_F(ImageCacheTest, RedirectToHttpsIsFollowed)
{
    server->route("/old.png", Response::redirect("/new.png"));
    server->route("/new.png", image(picture(40, 40)));
    auto cache = makeCache();
    EXPECT_TRUE(loadAndWait(*cache, server->url("/old.png"), 0).image);
}

TEST_F(ImageCacheTest, BodiesAboveTenMegabytesAreCutOff)
{
    std::atomic<qint64> produced{0};
    constexpr qint64 twenty = 20 * 1024 * 1024;
    // Gives 64 KiB a call until 20 MiB have been produced, then an empty array to end the body:
    // 320 pieces, at least 640 ms at the 2 ms pace set below.
    const auto endless = [&produced](qint64 offset) {
        produced = offset;
        return offset >= twenty ? QByteArray() : QByteArray(64 * 1024, 'x');
    };
    // Without a length the count of received bytes stops it; with one, the head alone does. The
    // server sends at a pace the client can outrun, so what it produced shows where the client stopped.
    server->route("/big", Response("HTTP/1.1 200 OK").header("Content-Type", "image/png").header("Connection", "close").generate(endless, 2ms));
    server->route("/announced", Response("HTTP/1.1 200 OK").header("Content-Type", "image/jpeg").header("Content-Length", QByteArray::number(twenty)).generate(endless, 2ms));
    auto cache = makeCache();
    for (const char *path : {"/big", "/announced"}) {
        SCOPED_TRACE(path);
        // Reset for each route; otherwise the second check would start from the first one's count.
        produced = 0;
        const QUrl address = server->url(path);
        // The bound checked next is 16 MiB, not ten, because data already on its way or in buffers
        // counts as produced although the client has stopped.
        EXPECT_FALSE(loadAndWait(*cache, address, 0).image);
        // The answer comes once the client gives up, well before the server is through.
        EXPECT_LT(produced.load(), 16 * 1024 * 1024);
        EXPECT_TRUE(hasMarker(address)); // an image that large is a lasting answer
    }
}

// Each format is sent under the same neutral type, so the cache has to recognise it from the
// bytes.
TEST_F(ImageCacheTest, TakesEveryListedFormat)
{
    const QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg' width='160' height='120'><rect width='160' height='120' fill='red'/></svg>";
    // Qt writes no GIF: a one-pixel one by hand.
    const QByteArray gif("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02D\x01\x00;", 35);
    const struct {
        const char *path;
        QByteArray body;
        QSize size;
        // The one-pixel GIF needs 0; the others have a shorter side of at least 100 and pass 96.
        int minimum;
    } cases[] = {
        {"/a.png", picture(100, 110, "png"), {100, 110}, 96},
        {"/a.jpg", picture(120, 100, "jpeg"), {120, 100}, 96},
        {"/a.gif", gif, {1, 1}, 0},
        {"/a.webp", picture(130, 100, "webp"), {130, 100}, 96},
        {"/a.bmp", picture(100, 100, "bmp"), {100, 100}, 96},
        {"/a.ico", picture(128, 128, "ico"), {128, 128}, 96},
        {"/a.svg", svg, {160, 120}, 96},
    };
    auto cache = makeCache();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        server->route(c.path, image(c.body, "application/octet-stream"));
        const ImageCache::Answer answer = loadAndWait(*cache, server->url(c.path), c.minimum);
        ASSERT_TRUE(answer.image);
        EXPECT_EQ(answer.image->size(), c.size);
    }
}

// A few kilobytes of file can claim tens of megabytes of pixels: what the cache keeps is no larger
// than any view shows, whether the picture came over the network or from the disk, while the
// smallest-size rule still looks at the picture as it was sent.
TEST_F(ImageCacheTest, LargePicturesAreKeptNoLargerThanAViewShows)
{
    // Expected sizes are derived from the cache's own limit, so changing that limit does not break
    // the table.
    const int side = ImageCache::largestSide;
    const QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg' width='4000' height='3000'><rect width='4000' height='3000' fill='red'/></svg>";
    const struct {
        const char *path;
        QByteArray body;
        // The longer side shrinks to the limit and the ratio is kept: 2400 × 1200 becomes side ×
        // side / 2. The strip shows that the minimum looks at the sent size: its 100 pixels pass
        // 96, though it is kept only side / 40 high. A picture already within the limit is not
        // enlarged.
        QSize kept;
        int minimum;
    } cases[] = {
        {"/huge.png", picture(3000, 3000, "png"), {side, side}, 96},
        {"/wide.jpg", picture(2400, 1200, "jpeg"), {side, side / 2}, 96},
        {"/strip.png", picture(4000, 100, "png"), {side, side * 100 / 4000}, 96},
        {"/tall.webp", picture(600, 1200, "webp"), {side / 2, side}, 96},
        {"/huge.svg", svg, {side, side * 3 / 4}, 96},
        {"/fits.png", picture(400, 300, "png"), {400, 300}, 96},
    };
    // Guards the premise: decoded at four bytes a pixel, 3000 × 3000 takes 36,000,000 bytes, far
    // more than the file.
    ASSERT_LT(picture(3000, 3000, "png").size(), 200 * 1024) << "a small file";
    {
        auto cache = makeCache();
        for (const auto &c : cases) {
            SCOPED_TRACE(c.path);
            server->route(c.path, image(c.body, "application/octet-stream"));
            const ImageCache::Answer answer = loadAndWait(*cache, server->url(c.path), c.minimum);
            ASSERT_TRUE(answer.image);
            EXPECT_EQ(answer.image->size(), c.kept);
        }
    }
    // A new cache reads the stored bytes from the disk.
    auto cache = makeCache();
    // The count so far, so that the second round can be shown to add nothing.
    const qsizetype requests = server->requests().size();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        const ImageCache::Answer answer = loadAndWait(*cache, server->url(c.path), c.minimum);
        ASSERT_TRUE(answer.image);
        // The same sizes as after the download, so the limit holds on the way from disk too.
        EXPECT_EQ(answer.image->size(), c.kept);
        EXPECT_LE(answer.image->sizeInBytes(), qsizetype(side) * side * 4);
    }
    EXPECT_EQ(server->requests().size(), requests) << "all from the disk";
}

TEST_F(ImageCacheTest, UndecodablePictureOnDiskIsDownloadedAgainAndReplaced)
{
    server->route("/c.png", image(picture(30, 30)));
    const QUrl address = server->url("/c.png");
    // The cache does not exist yet, so the folder for the damaged file has to be made here.
    QDir().mkpath(folder.filePath("Images"));
    QFile broken(pathOf(address));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("garbage");
    broken.close();
    auto cache = makeCache();
    EXPECT_TRUE(loadAndWait(*cache, address, 0).image);
    // The damaged file was noticed and led to exactly one download, without a marker getting in
    // the way.
    EXPECT_EQ(server->requestCount(), 1);
    QFile stored(pathOf(address));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    // The bytes on disk are those the server sent, not a picture encoded anew.
    EXPECT_EQ(stored.readAll(), picture(30, 30));
}

// Checks two things: no seventh download begins while six are running, and those that wait start
// in the order asked.
TEST_F(ImageCacheTest, SixDownloadsAtATimeTheRestInTheOrderAsked)
{
    HttpFixture other(HttpFixture::Options{HttpFixture::Security::tls, false});
    ASSERT_TRUE(other.isListening());
    // Two servers, so that the network access manager's own limit per host plays no part.
    std::mutex mutex;
    // Filled by the handlers of both servers, so each access takes the mutex.
    QList<int> arrivals;
    const auto handler = [&](const HttpFixture::Request &request) {
        // The path carries the number of the request: "/7" gives 7.
        const int n = request.path().mid(1).toInt();
        {
            std::lock_guard lock(mutex);
            arrivals.append(n);
        }
        // The first six end one after another, 150 ms apart, the first well after all six began.
        const auto delay = n <= 6 ? std::chrono::milliseconds(300 + 150 * n) : 10ms;
        // Request 1 is held for 300 + 150 = 450 ms and request 6 for 1200 ms, so places come free
        // one at a time and the waiting order shows in the arrivals.
        return image(picture(10, 10)).delayHead(delay);
    };
    server->setDefaultRoute(HttpFixture::Handler(handler));
    other.setDefaultRoute(HttpFixture::Handler(handler));
    auto cache = makeCache();
    int answered = 0;
    for (int n = 1; n <= 9; ++n) {
        // Odd numbers go to one server and even ones to the other, so the first six are three for
        // each.
        HttpFixture &host = n % 2 ? *server : other;
        cache->image(host.url(QStringLiteral("/%1").arg(n)), 0, &receiver, [&answered, n](std::optional<QImage> image) {
            EXPECT_TRUE(image) << n;
            ++answered;
        });
    }
    ASSERT_TRUE(eventually([&] { return server->requestCount() + other.requestCount() >= 6; }));
    // Time for a wrongly started seventh request to show itself, yet well within the 450 ms before
    // the first download ends.
    runEventsFor(100);
    EXPECT_EQ(server->requestCount() + other.requestCount(), 6);
    ASSERT_TRUE(eventually([&] { return answered == 9; }, 20000));
    std::lock_guard lock(mutex);
    ASSERT_EQ(arrivals.size(), 9);
    // Only the last three are compared: the first six start together and may arrive in any order.
    EXPECT_EQ(arrivals.mid(6), (QList<int>{7, 8, 9}));
}

TEST(ImageCacheNames, AreTheHashOfTheWholeAddress)
{
    // Half of a SHA-256 in hexadecimal: 32 of its 64 digits.
    EXPECT_EQ(ImageCache::name(QUrl("https://example.com/logo.png")).size(), 32);
    EXPECT_NE(ImageCache::name(QUrl("https://example.com/logo.png")), ImageCache::name(QUrl("https://example.com/logo.png?v=2")));
    EXPECT_NE(ImageCache::name(QUrl("http://example.com/logo.png")), ImageCache::name(QUrl("https://example.com/logo.png")));
    // echo -n 'https://example.com/logo.png' | sha256sum | cut -c1-32
    EXPECT_EQ(ImageCache::name(QUrl("https://example.com/logo.png")), QStringLiteral("adc2cf2dbcde0df0a108066c5f6f9734"));
}

TEST(ImageCachePixels, IsTheShorterSide)
{
    EXPECT_EQ(ImageCache::pixels(QImage(300, 120, QImage::Format_ARGB32)), 120);
    EXPECT_EQ(ImageCache::pixels(QImage(64, 512, QImage::Format_ARGB32)), 64);
    // A null image counts as 0 pixels, so it needs no check of its own before the sizes are
    // compared.
    EXPECT_EQ(ImageCache::pixels(QImage()), 0);
}


// The process's shared cache with a download under way when the application object ends (the
// test executable's own, after the tests). Run as a child by the next test.
TEST(ImageCacheShared, DISABLED_ChildLeavesADownloadUnderWay)
{
    // Takes the connection and never answers; it stays open until the process ends.
    static QTcpServer silent;
    // Static like the server, because the download goes on after the test body has returned, and
    // both must still be there when the application object ends.
    static QObject receiver;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    ImageCache::shared().image(QUrl(QStringLiteral("https://127.0.0.1:%1/logo.png").arg(silent.serverPort())), 0, &receiver,
                               [](const std::optional<QImage> &) {});
    // Returns only once the connection has been made, so the process ends with a download truly
    // under way and not merely queued.
    ASSERT_TRUE(QTest::qWaitFor([] { return silent.hasPendingConnections(); }, 10000));
}

// Ending the application object must stop the download without hanging or crashing. That can't be
// seen from inside the process, so a child is run and its end is watched.
TEST(ImageCacheShared, EndsWithTheApplicationObject)
{
    QTemporaryDir caches;
    ASSERT_TRUE(caches.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Gives the child a cache folder of its own, so the shared cache does not touch the user's.
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), caches.path());
    // The request dropped by the stop leaves its answer's relay to the end of the process, when no
    // event loop deletes anything any more; the sanitizer build would report that as a leak.
    QProcess child;
    ChildTest::start(child, QStringLiteral("ImageCacheShared.DISABLED_ChildLeavesADownloadUnderWay"), environment);
    ASSERT_TRUE(child.waitForStarted(10000));
    // A generous limit: an end that hangs does not come at all.
    QElapsedTimer clock;
    clock.start();
    const bool ended = child.waitForFinished(60000);
    if (!ended) {
        // A hung child is killed and then waited for, so that it is gone before its output is
        // read.
        child.kill();
        child.waitForFinished();
    }
    // Read before the checks, so each failure message can show what the child printed.
    const QByteArray output = child.readAll();
    ASSERT_TRUE(ended) << "the process did not end\n" << output.toStdString();
    std::cout << "ended after " << clock.elapsed() << " ms\n";
    // Catches a crash during the shutdown, which comes after the child's test has already passed.
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // An exit code of 0 is not enough: googletest also returns it when the filter matches no test.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

} // namespace
