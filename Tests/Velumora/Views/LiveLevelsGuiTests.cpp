// The level views' geometry as tables, and when the live levels run frames.
#include "Support/PeerTools.h"
#include "Velumora/Audio/SpectrumMeter.h"
#include "Velumora/Views/LevelBars.h"
#include "Velumora/Views/LiveLevels.h"
#include "Velumora/Views/SpectrumView.h"
#include "Velumora/Views/WindowExposure.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

QList<float> filled(int count, float level)
{
    // The parentheses choose the constructor that takes a count and a value. With braces the two
    // arguments would be read as the list's own elements.
    return QList<float>(count, level);
}

// The expected values pin down the whole calculation. Fewer than six levels give three zeros. From
// six on, level 0 is left out, the rest is split at two indexes a and b, and each bar takes the
// largest level of its band. The bars are then multiplied by 1, 1.15 and 1.45 and capped at 1.
// With 22 levels the bands are 1 to 5, 6 to 13 and 14 to 21.
TEST(LevelBars, SummaryOfTheThreeBands)
{
    // Only level 0 is raised, so any bar above zero would show that the lowest level had been
    // counted in.
    QList<float> lowest = filled(22, 0);
    lowest[0] = 1;
    // With a = 1 and b = 3 the middle band holds 0.3 and 0.5 and the high band 0.2, 0.4 and 0.6,
    // so their peaks are 0.5 and 0.6. The 0.9 is level 0 and must not appear in the result.
    QList<float> six{0.9f, 0.3f, 0.5f, 0.2f, 0.4f, 0.6f};
    // Each raised level sits on an edge of its band and has its own value, so a split that is off
    // by one at one of these edges moves a peak to another bar or loses it. If the middle band
    // began at 7, for example, the low bar would still be 0.7 but level 6 would have changed
    // sides.
    QList<float> peaks = filled(22, 0);
    peaks[5] = 0.7f;  // last of the low band
    peaks[6] = 0.4f;  // first of the middle band
    peaks[13] = 0.5f; // last of the middle band
    peaks[21] = 0.3f; // last of the high band
    const struct {
        const char *name;
        QList<float> levels;
        LevelBars::Fractions expected;
    } cases[] = {
        {"no levels", {}, {0, 0, 0}},
        {"one level", {1}, {0, 0, 0}},
        {"five levels", filled(5, 1), {0, 0, 0}},
        // a = 1, b = 3: the low band is empty.
        {"six levels", six, {0, 0.5 * 1.15, 0.6 * 1.45}},
        {"22 at 0.5", filled(22, 0.5f), {0.5, 0.575, 0.725}},
        {"22 at 0.9", filled(22, 0.9f), {0.9, 1, 1}},
        {"only the lowest band", lowest, {0, 0, 0}},
        {"peaks at the band edges", peaks, {0.7, 0.5 * 1.15, 0.3 * 1.45}},
        {"above 1", filled(22, 3), {1, 1, 1}},
    };
    // The levels are floats and the expected fractions doubles, hence the tolerance: 0.9f is not
    // exactly 0.9. At 0.9 the middle bar would be 0.9 × 1.15 = 1.035 and the high one 1.305, so
    // both are cut to 1.
    for (const auto &c : cases) {
        const LevelBars::Fractions got = LevelBars::summary(c.levels);
        for (size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(got[i], c.expected[i], 1e-6) << c.name << ", bar " << i;
    }
}

// The sizes are all shares of the height: a bar is 0.22 of it wide, a gap 0.16 and the corner
// radius 0.06. Three bars and two gaps therefore take 0.66 + 0.32 = 0.98 of the height, which is
// where the last bar ends.
TEST(LevelBars, BarsStandOnTheBottomAtTheirFractionOfTheHeight)
{
    // The still pattern at 12 points: 6.6, 10.8 and 4.8 tall, 2.64 wide, 1.92 apart.
    const auto still = LevelBars::bars(LevelBars::still, 12);
    // These are the still pattern's fractions 0.55, 0.9 and 0.4 times 12.
    const double heights[] = {6.6, 10.8, 4.8};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(still[i].width(), 2.64, 1e-9);
        EXPECT_NEAR(still[i].height(), heights[i], 1e-9);
        EXPECT_NEAR(still[i].bottom(), 12, 1e-9);
    }
    EXPECT_NEAR(still[1].left() - still[0].right(), 1.92, 1e-9);
    EXPECT_NEAR(still[2].right(), 0.98 * 12, 1e-9);
    EXPECT_NEAR(LevelBars::cornerRadius(12), 0.72, 1e-9);

    // Never below 0.2 × height, never above the height.
    const auto extremes = LevelBars::bars({0, 7, std::numeric_limits<double>::quiet_NaN()}, 10);
    EXPECT_NEAR(extremes[0].height(), 2, 1e-9);
    EXPECT_NEAR(extremes[1].height(), 10, 1e-9);
    EXPECT_NEAR(extremes[2].height(), 2, 1e-9);
    // An empty list of levels passes through both steps, summary and bars, and still gives three
    // visible bars of the shortest height.
    const auto silent = LevelBars::bars(LevelBars::summary({}), 10);
    for (const QRectF &bar : silent)
        EXPECT_NEAR(bar.height(), 2, 1e-9);
}

// A bar's height is its level times the canvas height, held between the bar's own width and the
// full height. The width is what remains after gaps of 2 points: 22 × 4 + 21 × 2 = 130.
TEST(SpectrumView, BarGeometry)
{
    EXPECT_TRUE(SpectrumView::bars({}, QSizeF(130, 24)).isEmpty());

    // 22 bands on 130 × 24: 4 wide, 6 apart, radius 1.5.
    QList<float> levels = filled(22, 0.5f);
    levels[0] = 0;
    levels[1] = 1;
    levels[2] = 1.7f;
    levels[3] = -0.4f;
    levels[4] = std::numeric_limits<float>::quiet_NaN();
    const auto bars = SpectrumView::bars(levels, QSizeF(130, 24));
    // The loop and the checks below index the bars directly, so a wrong count has to end the test
    // here.
    ASSERT_EQ(bars.size(), 22);
    for (qsizetype i = 0; i < bars.size(); ++i) {
        EXPECT_DOUBLE_EQ(bars[i].rect.width(), 4);
        EXPECT_DOUBLE_EQ(bars[i].rect.left(), 6.0 * double(i));
        EXPECT_DOUBLE_EQ(bars[i].rect.bottom(), 24) << "every bar stands on the bottom edge";
        EXPECT_DOUBLE_EQ(bars[i].radius, 1.5);
    }
    EXPECT_EQ(bars[0].rect, QRectF(0, 20, 4, 4)) << "silence is a rounded square";
    EXPECT_DOUBLE_EQ(bars[1].rect.height(), 24);
    EXPECT_DOUBLE_EQ(bars[2].rect.height(), 24);
    EXPECT_EQ(bars[3].rect.size(), QSizeF(4, 4)) << "below 0 counts as 0";
    EXPECT_EQ(bars[4].rect.size(), QSizeF(4, 4));
    EXPECT_DOUBLE_EQ(bars[5].rect.height(), 12);

    // Narrower than 3n − 2: one point wide, radius 0.5, and the row is wider than the canvas.
    const auto narrow = SpectrumView::bars(filled(22, 0), QSizeF(40, 24));
    EXPECT_DOUBLE_EQ(narrow[0].rect.width(), 1);
    EXPECT_DOUBLE_EQ(narrow[0].radius, 0.5);
    EXPECT_GT(narrow.last().rect.right(), 40);
    EXPECT_EQ(narrow[0].rect, QRectF(0, 23, 1, 1));
}

// The steps are the bar heights rounded to whole half pixels of the device. Two sets of levels
// with equal steps count as the same picture, so the comparison decides whether a change is
// visible.
TEST(SpectrumView, OnlyAChangeOfHalfAPixelOrMoreIsANewPicture)
{
    const QSizeF canvas(92, 24);
    QList<float> levels = filled(22, 0.5f);
    const QList<int> drawn = SpectrumView::steps(levels, canvas, 1);
    ASSERT_EQ(drawn.size(), 22);
    EXPECT_EQ(drawn[0], 24) << "12 points tall, in half pixels";
    const struct {
        const char *name;
        float level;
        double scale;
        bool same;
    } cases[] = {
        {"a tenth of a pixel higher", 0.5f + 0.1f / 24, 1, true},
        {"a fifth of a pixel lower", 0.5f - 0.2f / 24, 1, true},
        {"a pixel higher", 0.5f + 1.0f / 24, 1, false},
        // On a screen of two device pixels a point, a third of a point is two thirds of a pixel.
        {"a third of a point on a double-density screen", 0.5f + 0.34f / 24, 2, false},
    };
    for (const auto &c : cases) {
        QList<float> moved = levels;
        moved[3] = c.level;
        // Both sides use the case's own scale, because steps taken at different scales count
        // different units and cannot be compared.
        EXPECT_EQ(SpectrumView::steps(moved, canvas, c.scale) == SpectrumView::steps(levels, canvas, c.scale), c.same) << c.name;
    }
    EXPECT_NE(SpectrumView::steps(filled(21, 0.5f), canvas, 1), drawn) << "a band fewer is another picture";
}

// The spectrum drawn on a transparent picture of that size in device pixels.
QImage spectrumPicture(const QList<float> &levels, QSizeF canvas, double scale, SpectrumView::Pieces *pieces)
{
    // The picture is sized in device pixels while the drawing below is in points, so the painter
    // is scaled to match.
    QImage image((canvas * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.scale(scale, scale);
    SpectrumView::draw(painter, levels, canvas, QColor::fromHsvF(0.58f, 0.7f, 0.85f), scale, pieces);
    return image;
}

// The pieces are a cache, and it must not show: the picture has to be the same without it, while
// it is being filled and when it is only copied from.
TEST(SpectrumView, BarsCopiedFromTheirPiecesLookAsBarsDrawnAnew)
{
    QList<float> levels;
    // The levels run through 0, 1/6 and so on up to 1 and then start again, so silent, partial and
    // full bars are all drawn.
    for (int i = 0; i < 22; ++i)
        levels.append(float(i % 7) / 6.0f);
    for (const double scale : {1.0, 2.0}) {
        for (const QSizeF canvas : {QSizeF(92, 24), QSizeF(130, 24), QSizeF(40, 24)}) {
            // New pieces for each canvas and scale make the first call below the one that fills
            // them and the second the one that reuses them.
            SpectrumView::Pieces pieces;
            const QImage drawn = spectrumPicture(levels, canvas, scale, nullptr);
            EXPECT_EQ(spectrumPicture(levels, canvas, scale, &pieces), drawn) << canvas.width() << " at " << scale << ", the pieces made";
            EXPECT_EQ(spectrumPicture(levels, canvas, scale, &pieces), drawn) << canvas.width() << " at " << scale << ", the pieces copied";
            // There is a piece for each of the 22 bars, though the levels take only seven
            // different values. On the 40 point canvas that includes bars beyond the right edge.
            EXPECT_EQ(pieces.bars.size(), 22);
        }
    }
    // On a painter set as a painted item's is (smoothing on), and moved: the copies land where
    // the bars drawn anew do (their edges' shading may round a step apart: the gradient and the
    // edges are worked out from another origin).
    const auto largestDifference = [](const QImage &a, const QImage &b) {
        if (a.size() != b.size())
            return 255;
        int largest = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                // A pixel packs four channels of eight bits, and each shift brings one of them
                // down to the lowest byte.
                for (const int shift : {0, 8, 16, 24})
                    largest = std::max(largest, std::abs(int((p >> shift) & 0xff) - int((q >> shift) & 0xff)));
            }
        return largest;
    };
    const auto moved = [&](SpectrumView::Pieces *with, double scale) {
        QImage image((QSizeF(100, 30) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        // The move comes before the scaling, so it is given in device pixels. It amounts to 4 and
        // 3 points at either scale and centres the 92 × 24 canvas in the 100 × 30 picture.
        painter.translate(4 * scale, 3 * scale);
        painter.scale(scale, scale);
        SpectrumView::draw(painter, levels, QSizeF(92, 24), Qt::white, scale, with);
        return image;
    };
    for (const double scale : {1.0, 2.0}) {
        SpectrumView::Pieces pieces;
        const QImage drawn = moved(nullptr, scale);
        EXPECT_LE(largestDifference(moved(&pieces, scale), drawn), 2) << "moved, at " << scale << ", the pieces made";
        EXPECT_LE(largestDifference(moved(&pieces, scale), drawn), 2) << "moved, at " << scale << ", the pieces copied";
    }
    // Another tint draws new pieces, not the old tint's.
    SpectrumView::Pieces pieces;
    (void)spectrumPicture(levels, QSizeF(92, 24), 1, &pieces);
    const auto red = [&](SpectrumView::Pieces *with) {
        QImage image(92, 24, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        SpectrumView::draw(painter, levels, QSizeF(92, 24), Qt::red, 1, with);
        return image;
    };
    // Levels, canvas and scale are unchanged since the pieces were filled, so the tint alone must
    // make them invalid.
    EXPECT_EQ(red(&pieces), red(nullptr));
    EXPECT_EQ(pieces.tint, QColor(Qt::red));
}

// Each new height needs a new piece, so pieces kept without a limit would grow with every step.
// The test also holds the running byte count to the real size of the images, since a count that
// drifted would make the limit meaningless.
TEST(SpectrumView, PiecesStayWithinTheirLimitThroughEveryHeight)
{
    // Music takes each bar through every height: a large spectrum, every band at every height.
    const QSizeF canvas(230, 120);
    SpectrumView::Pieces pieces;
    QImage last;
    // At scale 2 the canvas is 240 device pixels tall, so a step of 1/240 moves a bar by one
    // pixel. 241 steps take each band through every height from 0 to 240.
    for (int step = 0; step <= 240; ++step) {
        QList<float> levels;
        // The offset of 7 per band keeps the 32 bands at different heights within a step.
        for (int band = 0; band < 32; ++band)
            levels.append(float((step + band * 7) % 241) / 240.0f);
        last = spectrumPicture(levels, canvas, 2, &pieces);
        qsizetype bytes = 0;
        for (const QImage &piece : std::as_const(pieces.bars))
            bytes += piece.sizeInBytes();
        ASSERT_EQ(bytes, pieces.bytes) << "step " << step;
        ASSERT_LE(bytes, SpectrumView::piecesLimit) << "step " << step;
    }
    // These are the levels of the last step, 240, built again for a drawing that starts without
    // any pieces.
    QList<float> levels;
    for (int band = 0; band < 32; ++band)
        levels.append(float((240 + band * 7) % 241) / 240.0f);
    SpectrumView::Pieces fresh;
    EXPECT_EQ(last, spectrumPicture(levels, canvas, 2, &fresh)) << "after the pieces were let go, the same picture as from new ones";
}

// At a height of 10, a fraction of 0.5 is 5 points or 10 half pixels. 0.51 gives 10.2, which
// rounds back to 10, and 0.6 gives 12. Fractions up to 0.2 share the shortest bar of 2 points, so
// changes among them are not a new picture.
TEST(LevelBars, OnlyAChangeOfHalfAPixelOrMoreIsANewPicture)
{
    const LevelBars::Fractions at{0.5, 0.5, 0.5};
    EXPECT_EQ(LevelBars::steps(at, 10, 1), (std::array<int, 3>{10, 10, 10}));
    EXPECT_EQ(LevelBars::steps({0.51, 0.5, 0.5}, 10, 1), LevelBars::steps(at, 10, 1)) << "a tenth of a pixel";
    EXPECT_NE(LevelBars::steps({0.6, 0.5, 0.5}, 10, 1), LevelBars::steps(at, 10, 1)) << "a whole pixel";
    EXPECT_EQ(LevelBars::steps({0, 0.1, 0.15}, 10, 1), LevelBars::steps({0, 0, 0}, 10, 1)) << "all at the shortest bar";
}

TEST(SpectrumView, FollowsItsSourceWithoutABinding)
{
    LiveLevels levels;
    levels.setFallbackLevels({0.25f, 0.5f});
    SpectrumView spectrum;
    LevelBars bars;
    spectrum.setSource(&levels);
    bars.setSource(&levels);
    // Going live reads the levels at once: the checks below run before any event loop has turned.
    levels.setLive(true);
    EXPECT_EQ(spectrum.levels(), (QList<float>{0.25f, 0.5f}));
    EXPECT_EQ(bars.levels(), (QList<float>{0.25f, 0.5f}));
    levels.setFallbackLevels({0.75f});
    EXPECT_TRUE(PeerTools::waitFor([&] { return spectrum.levels() == QList<float>{0.75f} && bars.levels() == QList<float>{0.75f}; }, 2000));
    // A source that goes leaves the last levels and no dangling feed.
    {
        LiveLevels other;
        other.setFallbackLevels({0.1f});
        other.setLive(true);
        spectrum.setSource(&other);
        EXPECT_EQ(spectrum.levels(), QList<float>{0.1f});
    }
    EXPECT_EQ(spectrum.source(), nullptr);
    EXPECT_EQ(spectrum.levels(), QList<float>{0.1f});
    levels.setFallbackLevels({0.9f});
    QTest::qWait(80);
    // The bars still follow the first source, so their new value proves that it sent levels during
    // the wait. Without this check the spectrum's unchanged levels could just mean that nothing
    // had been sent yet.
    EXPECT_EQ(bars.levels(), QList<float>{0.9f});
    EXPECT_EQ(spectrum.levels(), QList<float>{0.1f}) << "the first source no longer feeds it";
}

TEST(LiveLevels, AllRunningLevelsMoveOnOneClock)
{
    // Two views read in the same frame: their frame times come in pairs.
    LiveLevels first, second;
    QList<double> times;
    // Both sources append to one list, so it records the order in which the two views were read.
    // The returned value grows with each reading, so no two readings are alike.
    first.setLevelsSource([&](double time) { times.append(time); return QList<float>{float(times.size())}; });
    second.setLevelsSource([&](double time) { times.append(time); return QList<float>{float(times.size())}; });
    // Started half a frame apart: clocks of their own would stay half a frame apart.
    first.setLive(true);
    QTest::qWait(15);
    second.setLive(true);
    QTest::qWait(10);
    // Readings from the start, when only the first view was live, would shift the pairs by one.
    // Clearing between two event loop runs makes the list begin with a whole tick.
    times.clear();
    QTest::qWait(200);
    first.setLive(false);
    ASSERT_GE(times.size(), 4);
    // Each tick of the clock reads both, one right after the other.
    int pairs = 0;
    // The list is walked two at a time, and a pair less than 2 ms apart counts as one tick.
    // Separate clocks half a frame apart would differ by about 8 ms at sixty frames a second. One
    // pair may miss the mark, for a pause between the two readings.
    for (qsizetype i = 0; i + 1 < times.size(); i += 2)
        pairs += std::abs(times[i + 1] - times[i]) < 0.002 ? 1 : 0;
    EXPECT_GE(pairs, int(times.size() / 2) - 1);
}

// A LiveLevels whose levels source counts the frames.
class LiveLevelsFrames : public testing::Test {
protected:
    void SetUp() override
    {
        levels.setSettlingTime(settle);
        levels.setLevelsSource([this](double time) {
            times.append(time);
            return QList<float>{float(times.size() % 7) / 7.0f, 0.5f};
        });
    }

    // Waiting with qWait keeps the event loop running, which the frame clock needs. A plain sleep
    // would always count zero frames.
    [[nodiscard]] qsizetype framesDuring(int ms)
    {
        const qsizetype before = times.size();
        QTest::qWait(ms);
        return times.size() - before;
    }

    // This is short enough for the tests to wait out, yet long enough to act several times within
    // it.
    static constexpr std::chrono::milliseconds settle{300ms};
    LiveLevels levels;
    QList<double> times;
};

TEST_F(LiveLevelsFrames, NoFramesWhileNothingPlays)
{
    EXPECT_FALSE(levels.running()) << "a view shown while nothing plays starts idle";
    EXPECT_EQ(framesDuring(150), 0);
}

TEST_F(LiveLevelsFrames, FramesRunWhileLiveAtMostSixtyASecond)
{
    QElapsedTimer clock;
    clock.start();
    levels.setLive(true);
    EXPECT_TRUE(levels.running());
    const qsizetype frames = framesDuring(300);
    // The limit uses the time that really passed, so a wait that overruns on a busy machine raises
    // it too. 300 ms allow 18 frames, plus 2 for the reading at the start and for rounding.
    const double seconds = double(clock.elapsed()) / 1000;
    EXPECT_GE(frames, 3);
    EXPECT_LE(double(frames), seconds * 60 + 2);
    // Frame times are seconds since 2001 and move on with the clock.
    ASSERT_GE(times.size(), 2);
    EXPECT_GT(times.first(), 8.0e8);
    EXPECT_GT(times.last(), times.first());
    EXPECT_EQ(levels.levels().size(), 2);
}

TEST_F(LiveLevelsFrames, FramesGoOnForTheSettlingTimeAfterAStopThenEnd)
{
    levels.setLive(true);
    QTest::qWait(50);
    QElapsedTimer sinceStop;
    // The clock starts before the stop, so the time it measures can only be longer than the
    // settling itself and the lower bound below holds.
    sinceStop.start();
    levels.setLive(false);
    EXPECT_TRUE(levels.running());
    EXPECT_TRUE(levels.settling());
    ASSERT_TRUE(PeerTools::waitFor([&] { return !levels.running(); }, 5000));
    EXPECT_GE(sinceStop.elapsed(), settle.count());
    EXPECT_FALSE(levels.settling());
    EXPECT_EQ(framesDuring(150), 0);
}

TEST_F(LiveLevelsFrames, EveryStopSettlesForTheFullTime)
{
    // Playing, stopped, playing again and stopped again within the settling time: the frames
    // end a settling time after the second stop, not the first, so the bars come to rest.
    levels.setLive(true);
    levels.setLive(false);
    QElapsedTimer sinceFirst;
    sinceFirst.start();
    QTest::qWait(50);
    levels.setLive(true);
    QTest::qWait(150);
    levels.setLive(false);
    QElapsedTimer sinceSecond;
    sinceSecond.start();
    // The second stop comes about 200 ms after the first. Looking 380 ms after the first is past
    // the end of its settling time at 300 and before the end of the second's at about 500, so
    // frames must still be running.
    PeerTools::waitFor([&] { return sinceFirst.elapsed() >= settle.count() + 80; }, 5000);
    // On a slow machine the second settling time may already be over by now, and then frames may
    // rightly have ended. The second half of the condition allows for that.
    EXPECT_TRUE(levels.running() || sinceSecond.elapsed() >= settle.count())
        << "frames stopped " << sinceSecond.elapsed() << " ms after the second stop";
    const qsizetype frames = framesDuring(40);
    EXPECT_TRUE(frames > 0 || sinceSecond.elapsed() >= settle.count());
    ASSERT_TRUE(PeerTools::waitFor([&] { return !levels.running(); }, 5000));
    EXPECT_GE(sinceSecond.elapsed(), settle.count());
}

TEST_F(LiveLevelsFrames, ResumingWithinTheSettlingTimeKeepsFramesRunning)
{
    levels.setLive(true);
    levels.setLive(false);
    levels.setLive(true);
    // 100 ms beyond the settling time, an end still pending from the earlier stop would have taken
    // effect. Resuming has to cancel it.
    QTest::qWait(int(settle.count()) + 100);
    EXPECT_TRUE(levels.running());
    EXPECT_GT(framesDuring(60), 0);
}

TEST_F(LiveLevelsFrames, AViewLeavingTheScreenStopsAtOnce)
{
    levels.setLive(true);
    levels.setLive(false);
    // The view is still settling here. Hiding it must end that at once, without waiting out the
    // rest of the time.
    levels.setVisible(false);
    EXPECT_FALSE(levels.running());
    EXPECT_FALSE(levels.settling());
    // Coming back while nothing plays is no change: it stays idle.
    levels.setVisible(true);
    EXPECT_FALSE(levels.running());
    // A stop while hidden does not settle either.
    levels.setVisible(false);
    levels.setLive(true);
    levels.setLive(false);
    levels.setVisible(true);
    EXPECT_FALSE(levels.running());
}

TEST(LiveLevels, FramesPauseWhileTheWindowIsHidden)
{
    QQuickWindow window;
    // The window's content item is the parent, so it deletes the levels and the test does not.
    auto *levels = new LiveLevels(window.contentItem());
    int frames = 0;
    levels->setLevelsSource([&frames](double) { return QList<float>{float(++frames)}; });
    // Being live is remembered while the window is not shown. Frames then start with the exposure,
    // without a second call.
    levels->setLive(true);
    EXPECT_FALSE(levels->running()) << "the window is not shown yet";
    window.show();
    // Frames start once the window system has put the window on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(levels->running());
    window.hide();
    EXPECT_FALSE(levels->running());
    const int seen = frames;
    QTest::qWait(80);
    EXPECT_EQ(frames, seen);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(levels->running());
}

// Where the processor draws the scene, each frame costs the whole window's scene: the levels move
// 20 times a second there (the tests draw with the software renderer).
TEST(LiveLevels, ASceneDrawnByTheProcessorTakesTenFramesASecond)
{
    QQuickWindow window;
    window.resize(120, 40);
    auto *levels = new LiveLevels(window.contentItem());
    QList<qint64> times;
    QElapsedTimer clock;
    clock.start();
    levels->setLevelsSource([&](double) {
        times.append(clock.elapsed());
        return QList<float>{float(times.size() % 5) / 5.0f};
    });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The interval checked below applies to the software renderer only, so with another one the
    // rest of the test would mean nothing. The renderer is asked after the window is exposed, once
    // its scene graph has been set up.
    ASSERT_EQ(window.rendererInterface()->graphicsApi(), QSGRendererInterface::Software);
    EXPECT_EQ(LiveLevels::frameIntervalFor(&window), LiveLevels::softwareFrameInterval);
    levels->setLive(true);
    ASSERT_TRUE(levels->running());
    QTest::qWait(1000);
    levels->setLive(false);
    ASSERT_GE(times.size(), 4);
    // The clock's ticks, not a frame of the screen's rate: at most one per interval, give or take a
    // tick, and not far fewer on a busy machine.
    const double seconds = double(times.last() - times.first()) / 1000;
    // One less than the number of readings is the number of intervals between the first and the
    // last. Over a full second, 5 to 12 of them pass.
    EXPECT_LE(double(times.size() - 1), seconds * 10 + 2);
    EXPECT_GE(double(times.size() - 1), seconds * 5);
}

TEST(LiveLevels, FramesPauseWhileTheWindowIsMinimised)
{
    QQuickWindow window;
    auto *levels = new LiveLevels(window.contentItem());
    int frames = 0;
    levels->setLevelsSource([&frames](double) { return QList<float>{float(++frames)}; });
    levels->setLive(true);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(levels->running());
    window.showMinimized();
    // Minimising is carried out by the window system and may arrive later, so the test waits for
    // the state before it looks at the frames.
    ASSERT_TRUE(PeerTools::waitFor([&] { return window.visibility() == QWindow::Minimized; }, 2000))
        << "the window system did not minimise the window";
    EXPECT_FALSE(levels->running());
    const int seen = frames;
    QTest::qWait(80);
    EXPECT_EQ(frames, seen) << "the meter was read while the window was minimised";
    window.showNormal();
    ASSERT_TRUE(PeerTools::waitFor([&] { return levels->running(); }, 2000));
}

// All three conditions must hold, and each can fail alone. The last rows give combinations that
// disagree with themselves, such as visible but with the visibility Hidden, where the negative
// answer wins.
TEST(WindowExposure, AWindowShowsOnlyWhileVisibleUnminimisedAndExposed)
{
    struct Case {
        bool visible;
        QWindow::Visibility visibility;
        bool exposed;
        bool shown;
    };
    const Case cases[] = {
        {true, QWindow::Windowed, true, true},
        {true, QWindow::Maximized, true, true},
        {true, QWindow::FullScreen, true, true},
        {true, QWindow::AutomaticVisibility, true, true},
        // Fully covered, or on another desktop: the window system says it is not exposed.
        {true, QWindow::Windowed, false, false},
        {true, QWindow::Minimized, true, false},
        {true, QWindow::Minimized, false, false},
        {false, QWindow::Hidden, false, false},
        {false, QWindow::Windowed, true, false},
        {true, QWindow::Hidden, true, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WindowExposure::shows(c.visible, c.visibility, c.exposed), c.shown)
            << "visible " << c.visible << ", visibility " << int(c.visibility) << ", exposed " << c.exposed;
}

TEST(WindowExposure, FollowsItsWindowAndForgetsOneThatGoes)
{
    WindowExposure exposure;
    EXPECT_FALSE(exposure.shown()) << "no window shows nothing";
    // The window is on the heap so that it can be destroyed before the exposure that follows it.
    auto window = std::make_unique<QQuickWindow>();
    exposure.setWindow(window.get());
    EXPECT_FALSE(exposure.shown());
    window->show();
    // Showing needs the window system's answer, so it is waited for, while hiding below must count
    // immediately.
    ASSERT_TRUE(PeerTools::waitFor([&] { return exposure.shown(); }, 2000));
    window->hide();
    EXPECT_FALSE(exposure.shown());
    window.reset();
    EXPECT_EQ(exposure.window(), nullptr);
    EXPECT_FALSE(exposure.shown());
}

TEST(LiveLevels, ReadsTheMeterElseTheFallbackLevels)
{
    LiveLevels levels;
    levels.setFallbackLevels({0.25f, 0.5f, 0.75f});
    levels.setLive(true);
    EXPECT_EQ(levels.levels(), (QList<float>{0.25f, 0.5f, 0.75f}));
    levels.setFallbackLevels({0.1f});
    EXPECT_TRUE(PeerTools::waitFor([&] { return levels.levels() == QList<float>{0.1f}; }, 2000));

    SpectrumMeter meter;
    // The meter is set by its property name, as a QML binding would do, so this also checks that
    // the property is declared and takes the pointer type.
    levels.setProperty("meter", QVariant::fromValue(&meter));
    EXPECT_EQ(levels.meter(), &meter);
    // The fallback list has a single level at this point, so a list of bandCount levels can only
    // have come from the meter.
    EXPECT_TRUE(PeerTools::waitFor([&] { return levels.levels().size() == SpectrumMeter::bandCount; }, 2000));
    for (float level : levels.levels())
        EXPECT_EQ(level, 0) << "no audio heard: silence";
}

// Either flag alone is enough to run frames, so buffering without playback keeps the levels
// moving.
TEST(LiveLevels, OnlyPlayingOrBufferingRunsFrames)
{
    EXPECT_TRUE(LiveLevels::runs(true, false));
    EXPECT_TRUE(LiveLevels::runs(false, true));
    EXPECT_FALSE(LiveLevels::runs(false, false));
}

} // namespace
