/*
 * Checks when a logo picture counts as filling its square, and how a LogoBox loads one through an
 * ImageCache. The table calls fillsSquare directly on pictures made in memory, so it needs neither
 * network nor event loop. The load tests serve PNG bytes from a local TLS server and run a short
 * event loop, then compare the box's state, its signals and the number of requests the server saw.
 * Retry delays are passed to each box in milliseconds to keep the waits short.
 */
#include "Velumora/Model/Services/LogoBox.h"

#include "ManualServiceClock.h"
#include "Support/HttpFixture.h"
#include "Support/TestCertificates.h"
#include "Velumora/Model/Services/ImageCache.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace std::chrono_literals;
using Response = HttpFixture::Response;

namespace {

QImage opaque(int width, int height)
{
    // A new QImage has uninitialised pixels, so the fill is what makes every corner opaque.
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(QColor(200, 40, 40));
    return image;
}

// The square shape passes the aspect check, which leaves the alpha alone to decide the result.
QImage uniformAlpha(int alpha)
{
    QImage image(120, 120, QImage::Format_ARGB32);
    image.fill(QColor(10, 200, 90, alpha));
    return image;
}

// An opaque disc on a transparent square: the corners are empty.
QImage disc()
{
    QImage image(120, 120, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::black);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(0, 0, 120, 120));
    return image;
}

struct FillCase {
    const char *name;
    QImage picture;
    bool fills;
};

// GoogleTest prints a failing parameter through this operator; without it the case would appear as
// raw bytes.
std::ostream &operator<<(std::ostream &out, const FillCase &c)
{
    return out << c.name;
}

class LogoBoxFills : public testing::TestWithParam<FillCase> {};

TEST_P(LogoBoxFills, AtTheEdgesOfAspectAndCornerAlpha)
{
    EXPECT_EQ(LogoBox::fillsSquare(GetParam().picture), GetParam().fills);
}

// Both aspect limits are exclusive: 90/100 and 110/100 fail, while 91/100 and 109/100 pass.
// 200/190 is about 1.05 and passes, 200/180 is about 1.11 and fails. Corner alpha must be above
// 240, and a null picture never fills.
INSTANTIATE_TEST_SUITE_P(Table, LogoBoxFills, testing::Values(
    FillCase{"OpaqueSquare", opaque(100, 100), true},
    FillCase{"Ratio105", opaque(200, 190), true},
    FillCase{"Ratio111", opaque(200, 180), false},
    FillCase{"RatioExactly09", opaque(90, 100), false},
    FillCase{"RatioExactly11", opaque(110, 100), false},
    FillCase{"RatioJustAbove09", opaque(91, 100), true},
    FillCase{"RatioJustBelow11", opaque(109, 100), true},
    FillCase{"TransparentCorners", disc(), false},
    FillCase{"CornerAlpha240", uniformAlpha(240), false},
    FillCase{"CornerAlpha241", uniformAlpha(241), true},
    FillCase{"NoPicture", QImage(), false}));

QByteArray png(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(image);
    return bytes;
}

class LogoBoxLoad : public testing::Test {
protected:
    void SetUp() override
    {
        VELUMORA_TRUST_TEST_CERTIFICATES();
        server = std::make_unique<HttpFixture>(HttpFixture::Options{HttpFixture::Security::tls, false});
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
        // server or folder.
        ASSERT_TRUE(server->isListening());
        ASSERT_TRUE(folder.isValid());
        ImageCache::Options options;
        options.folder = folder.filePath("Images");
        options.clock = &clock;
        options.timeout = 2s;
        cache = std::make_unique<ImageCache>(options);
    }

    // Members are destroyed in reverse order, so the cache goes before the clock it points to and
    // the folder it was given.
    std::unique_ptr<HttpFixture> server;
    QTemporaryDir folder;
    ManualServiceClock clock{QDateTime::currentDateTimeUtc()};
    std::unique_ptr<ImageCache> cache;
};

TEST_F(LogoBoxLoad, LoadsOnceAndTellsObserversOfWhatChanged)
{
    server->route("/square.png", Response::ok(png(opaque(128, 128)), "image/png"));
    server->route("/wide.png", Response::ok(png(opaque(300, 100)), "image/png"));
    for (const auto &[path, fills] : {std::pair{"/square.png", true}, std::pair{"/wide.png", false}}) {
        SCOPED_TRACE(path);
        LogoBox box(*cache, 50ms);
        QSignalSpy images(&box, &LogoBox::imageChanged);
        QSignalSpy fillings(&box, &LogoBox::fillsChanged);
        EXPECT_FALSE(box.started());
        box.load(server->url(path));
        box.load(server->url("/other.png")); // starts nothing
        EXPECT_TRUE(box.started());
        EXPECT_FALSE(box.answered());
        ASSERT_TRUE(eventually([&] { return !box.image().isNull(); }));
        EXPECT_TRUE(box.answered());
        EXPECT_EQ(box.fills(), fills);
        EXPECT_EQ(images.count(), 1);
        // A box starts with fills false, so the 300 by 100 picture changes nothing and emits no
        // signal.
        EXPECT_EQ(fillings.count(), fills ? 1 : 0);
    }
    // Waiting past the 50 ms retry delay gives a stray retry, or a request for the other address,
    // time to show up in the count.
    runEventsFor(100);
    EXPECT_EQ(server->requestCount(), 2);
}

TEST_F(LogoBoxLoad, TooSmallLogoIsNeverShownNorAskedAgain)
{
    server->route("/small.png", Response::ok(png(opaque(95, 95)), "image/png"));
    LogoBox box(*cache, 20ms);
    QSignalSpy images(&box, &LogoBox::imageChanged);
    box.load(server->url("/small.png"));
    ASSERT_TRUE(server->waitForRequests(1));
    // Long enough for several retries at a 20 ms delay, so a single request proves that a 95 pixel
    // picture is a final answer.
    runEventsFor(300);
    EXPECT_TRUE(box.answered()) << "without a picture";
    EXPECT_TRUE(box.image().isNull());
    EXPECT_FALSE(box.fills());
    EXPECT_EQ(images.count(), 0);
    EXPECT_EQ(server->requestCount(), 1);
}

TEST_F(LogoBoxLoad, PassingFailureIsTriedAgainLater)
{
    server->route("/busy.png", Response("HTTP/1.1 503 Service Unavailable").header("Content-Length", "0"));
    LogoBox box(*cache, 100ms);
    box.load(server->url("/busy.png"));
    ASSERT_TRUE(server->waitForRequests(1));
    runEventsFor(50);
    EXPECT_EQ(server->requestCount(), 1);
    EXPECT_TRUE(eventually([&] { return box.answered(); })) << "a retry to come is an answer too";
    // The route changes before the 100 ms retry falls due, so the second request gets the picture.
    server->route("/busy.png", Response::ok(png(opaque(128, 128)), "image/png"));
    ASSERT_TRUE(eventually([&] { return !box.image().isNull(); }));
    EXPECT_TRUE(box.fills());
    EXPECT_EQ(server->requestCount(), 2);
}

TEST_F(LogoBoxLoad, RetriesWaitLongerEachTime)
{
    server->route("/down.png", Response("HTTP/1.1 503 Service Unavailable").header("Content-Length", "0"));
    LogoBox box(*cache, 100ms);
    box.load(server->url("/down.png"));
    // Tries at about 0, 100, 300 and 700 ms.
    ASSERT_TRUE(server->waitForRequests(3));
    // The third try comes at about 300 ms, so this ends near 450 ms, well before the fourth at 700
    // ms.
    runEventsFor(150);
    EXPECT_EQ(server->requestCount(), 3);
    ASSERT_TRUE(server->waitForRequests(4));
}

} // namespace
