// The Ogg page scanner over files that ffmpeg makes: the same cut points whatever the chunking,
// the header pages every cut carries, chains, and files cut at any page that still decode.

#include "Platform/OggPageScanner.h"

#include "Support/FFmpeg.h"
#include "Support/MediaFixtures.h"
#include "Support/PeerTools.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray fixture(MediaFixtures::Kind kind)
{
    const auto path = MediaFixtures::path(kind);
    if (!path) {
        ADD_FAILURE() << path.error();
        return {};
    }
    QFile file(*path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct Found {
    qint64 offset = 0; // from the start of the stream
    qint64 samples = 0;
    QByteArray headers;
    bool operator==(const Found &) const = default;
};

// Every cut of the bytes scanned in chunks of the given sizes (cycled), by stream position.
QList<Found> scanAll(const QByteArray &bytes, const QList<qsizetype> &sizes, OggPageScanner &scanner)
{
    QList<Found> found;
    qint64 at = 0;
    for (qsizetype i = 0; at < bytes.size(); ++i) {
        const qsizetype size = std::min<qsizetype>(sizes.at(i % sizes.size()), bytes.size() - at);
        for (const auto &page : scanner.scan(bytes.mid(at, size)))
            found.append(Found{at + page.offset, page.samples, page.headers});
        at += size;
    }
    return found;
}

// ffmpeg's complaints about a file, empty when it decodes cleanly.
QString decodeErrors(const QByteArray &bytes, const QString &extension)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("cut.") + extension);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QStringLiteral("could not write the cut file");
    file.close();
    return FFmpeg::run({"-v", "error", "-i", path, "-f", "null", "-"});
}

struct Case {
    const char *name;
    MediaFixtures::Kind kind;
    int rate;
};

class OggPageScannerTest : public testing::TestWithParam<Case> {};

TEST_P(OggPageScannerTest, CutsAtTheSamePagesInChunksOfAnySizeAndEveryCutDecodes)
{
    VELUMORA_SKIP_WITHOUT(MediaFixtures::programs());
    const QByteArray bytes = fixture(GetParam().kind);
    ASSERT_FALSE(bytes.isEmpty());

    OggPageScanner whole;
    const QList<Found> reference = scanAll(bytes, {bytes.size()}, whole);
    EXPECT_EQ(whole.sampleRate(), GetParam().rate);
    ASSERT_GE(reference.size(), 3);
    // The stream's first page is a cut without headers: its own follow it.
    EXPECT_EQ(reference.first().offset, 0);
    EXPECT_TRUE(reference.first().headers.isEmpty());
    // Every later cut carries exactly the header pages the file begins with.
    const QByteArray headers = bytes.left(reference.at(1).offset);
    for (qsizetype i = 1; i < reference.size(); ++i) {
        EXPECT_EQ(reference.at(i).headers, headers) << "cut " << i;
        EXPECT_EQ(bytes.mid(reference.at(i).offset, 4), QByteArray("OggS"));
    }
    qint64 samples = 0;
    for (const auto &cut : reference)
        samples += cut.samples;
    EXPECT_NEAR(double(samples) / GetParam().rate, 2.0, 0.1);

    const QRandomGenerator seeded(7);
    QRandomGenerator random = seeded;
    QList<qsizetype> randomSizes;
    for (int i = 0; i < 64; ++i)
        randomSizes.append(1 + random.bounded(5000));
    for (const QList<qsizetype> &sizes : QList<QList<qsizetype>>{{1}, {7}, {417}, {4096}, randomSizes}) {
        OggPageScanner scanner;
        EXPECT_EQ(scanAll(bytes, sizes, scanner), reference) << "chunks of " << sizes.first();
    }

    // A file cut at any page, after the headers, decodes without a complaint.
    for (qsizetype i : {qsizetype(1), reference.size() / 2, reference.size() - 1}) {
        const QByteArray cut = reference.at(i).headers + bytes.mid(reference.at(i).offset);
        EXPECT_EQ(decodeErrors(cut, QStringLiteral("ogg")), QString()) << "cut at page " << i;
    }
}

TEST_P(OggPageScannerTest, ANewLinkOfAChainIsACutAndItsPagesCarryItsOwnHeaders)
{
    VELUMORA_SKIP_WITHOUT(MediaFixtures::programs());
    const QByteArray link = fixture(GetParam().kind);
    ASSERT_FALSE(link.isEmpty());
    const QByteArray chain = link + link;

    OggPageScanner scanner;
    const QList<Found> found = scanAll(chain, {1000}, scanner);
    QList<qint64> starts;
    for (const auto &cut : found)
        if (cut.headers.isEmpty())
            starts.append(cut.offset);
    EXPECT_EQ(starts, (QList<qint64>{0, link.size()}));
    const auto last = found.constLast();
    EXPECT_GT(last.offset, link.size());
    EXPECT_EQ(decodeErrors(last.headers + chain.mid(found.at(found.size() - 4).offset), QStringLiteral("ogg")), QString());
}

INSTANTIATE_TEST_SUITE_P(Links, OggPageScannerTest,
                         testing::Values(Case{"Vorbis", MediaFixtures::Kind::oggVorbis, 44100},
                                         Case{"Opus", MediaFixtures::Kind::oggOpus, 48000}),
                         [](const testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

TEST(OggPageScanner, BytesThatAreNoPagesGiveNoCuts)
{
    OggPageScanner scanner;
    EXPECT_TRUE(scanner.scan(QByteArray(100000, 'x')).isEmpty());
    EXPECT_TRUE(scanner.scan(QByteArray("OggS")).isEmpty());
    EXPECT_EQ(scanner.sampleRate(), 0);
}

} // namespace
