// The model's lookup and cover interfaces over the program's track lookup and image cache: answers
// arrive once, on the main thread, and none after the adapter is gone.

#include "Support/HttpFixture.h"
#include "Support/PeerTools.h"
#include "Support/TestCertificates.h"
#include "Velumora/App/Adapters/ImageCacheCovers.h"
#include "Velumora/App/Adapters/TrackLookupDetails.h"
#include "Velumora/Model/Services/ImageCache.h"
#include "Velumora/Model/Services/TrackLookup.h"

#include <QBuffer>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

QByteArray png(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(QColor(20, 120, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(image);
    return bytes;
}

TEST(ModelServiceAdaptersTest, ACoverArrivesOnceOnTheMainThread)
{
    VELUMORA_TRUST_TEST_CERTIFICATES();
    HttpFixture server(HttpFixture::Options{HttpFixture::Security::tls, false});
    ASSERT_TRUE(server.isListening());
    server.route("/cover.png", HttpFixture::Response::ok(png(40, 30), "image/png"));

    ImageCache::Options options;
    options.folder = QString();
    ImageCache cache(options);
    ImageCacheCovers covers(&cache);
    QList<QImage> answers;
    covers.image(server.url("/cover.png"), 0, [&](const QImage &image) {
        EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
        answers.append(image);
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers.size() == 1; }, 20000));
    EXPECT_EQ(answers.first().size(), QSize(40, 30));

    // Too small for what was asked, or not there: a null picture.
    server.route("/tiny.png", HttpFixture::Response::ok(png(8, 8), "image/png"));
    covers.image(server.url("/tiny.png"), 96, [&](const QImage &image) { answers.append(image); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers.size() == 2; }, 20000));
    EXPECT_TRUE(answers.last().isNull());
    QTest::qWait(50);
    EXPECT_EQ(answers.size(), 2);
}

TEST(ModelServiceAdaptersTest, ALookupThatFailsAnswersNoneAndAGoneAdapterAnswersNothing)
{
    TrackLookup::Options options;
    options.file = QString();
    options.endpoint = QUrl(QStringLiteral("http://127.0.0.1:%1/search").arg(PeerTools::freeTcpPort()));
    options.spacing = 0ms;
    options.timeout = 2000ms;
    TrackLookup lookup(options);

    QList<std::optional<TrackDetails>> answers;
    {
        TrackLookupDetails details(&lookup);
        details.details(TrackInfo{QStringLiteral("Artist"), QStringLiteral("Song")}, [&](const std::optional<TrackDetails> &d) {
            EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
            answers.append(d);
        });
        ASSERT_TRUE(QTest::qWaitFor([&] { return answers.size() == 1; }, 20000));
        EXPECT_EQ(answers.first(), std::nullopt);

        details.details(TrackInfo{QStringLiteral("Artist"), QStringLiteral("Other")}, [&](const std::optional<TrackDetails> &d) {
            answers.append(d);
        });
    }
    QTest::qWait(2500);
    EXPECT_EQ(answers.size(), 1) << "the adapter was gone before the answer";
}

} // namespace
