// The event-log window over the real model: the placeholder, following the newest line unless
// scrolled up, copy-all and clear, and screenshots with problem lines.
#include "NowPlayingHarness.h"

#include "Support/PeerTools.h"
#include "Support/Screenshot.h"
#include "Velumora/Model/ViewModels/EventLogModel.h"
#include "Velumora/Views/ViewSetup.h"

#include <QClipboard>
#include <QQuickItem>
#include <QQuickWindow>

VELUMORA_USES_X_DISPLAY();

namespace {

const QUrl windowUrl(QStringLiteral("qrc:/qt/qml/Velumora/Views/EventLogWindow.qml"));

class EventLogWindowTest : public NowPlayingHarness {
protected:
    QQuickItem *item(ScreenshotView &view, const char *name) { return Screenshot::findItem(view.root(), QString::fromLatin1(name)); }
    void addLines(int count, const QString &stem = QStringLiteral("Connected to http://127.0.0.1:8000/live, line "))
    {
        for (int i = 0; i < count; ++i)
            model->eventLog()->addLog(stem + QString::number(model->eventLog()->logLines().size() + 1));
    }
};

TEST_F(EventLogWindowTest, EmptyShowsThePlaceholderAndDisablesTheButtons)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    ScreenshotView view(QSize(720, 440));
    ViewSetup::prepare(view.engine());
    const auto loaded = view.load(windowUrl, modelProperty());
    ASSERT_TRUE(loaded) << loaded.error();
    const auto shot = view.take(QStringLiteral("EventLogEmpty"));
    ASSERT_TRUE(shot) << shot.error();
    EXPECT_EQ(view.window().title(), QStringLiteral("Журнал подій"));
    EXPECT_EQ(view.window().minimumSize(), QSize(480, 260));
    EXPECT_TRUE(item(view, "logPlaceholder")->isVisible());
    EXPECT_FALSE(item(view, "logList")->isVisible());
    EXPECT_FALSE(item(view, "copyAllButton")->isEnabled());
    EXPECT_FALSE(item(view, "clearButton")->isEnabled());
    EXPECT_FALSE(item(view, "streamSummary")->isVisible());
}

TEST_F(EventLogWindowTest, FollowsTheNewestLineUnlessScrolledUp)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    addLines(80);
    ScreenshotView view(QSize(720, 440));
    ViewSetup::prepare(view.engine());
    ASSERT_TRUE(view.load(windowUrl, modelProperty()));
    ASSERT_TRUE(view.take(QStringLiteral("EventLogFollowing")));
    QQuickItem *list = item(view, "logList");
    ASSERT_TRUE(list);
    EXPECT_TRUE(PeerTools::waitFor([&] { return list->property("atYEnd").toBool(); }, 2000)) << "opens at the newest line";

    addLines(1);
    EXPECT_TRUE(PeerTools::waitFor([&] { return list->property("atYEnd").toBool(); }, 2000)) << "follows a new line";

    // The listener scrolls up: new lines no longer move the list.
    QMetaObject::invokeMethod(list, "positionViewAtBeginning");
    QMetaObject::invokeMethod(list, "movementEnded");
    const double top = list->property("contentY").toDouble();
    addLines(3);
    QTest::qWait(250);
    EXPECT_NEAR(list->property("contentY").toDouble(), top, 1.0);
    EXPECT_FALSE(list->property("atYEnd").toBool());

    // Back at the end, it follows again.
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    QMetaObject::invokeMethod(list, "movementEnded");
    addLines(2);
    EXPECT_TRUE(PeerTools::waitFor([&] { return list->property("atYEnd").toBool(); }, 2000));
}

TEST_F(EventLogWindowTest, CopyAllJoinsWithLineFeedsAndClearEmptiesTheLog)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    QGuiApplication::clipboard()->setText(QStringLiteral("earlier contents"));
    model->eventLog()->setLogLines({QStringLiteral("[10:00] one"), QStringLiteral("[10:01] two http://dj:secret@host/live"), QStringLiteral("[10:02] three")});
    ScreenshotView view(QSize(720, 440));
    ViewSetup::prepare(view.engine());
    ASSERT_TRUE(view.load(windowUrl, modelProperty()));
    ASSERT_TRUE(view.take(QStringLiteral("EventLogThreeLines")));

    QQuickItem *copy = item(view, "copyAllButton");
    ASSERT_TRUE(copy && copy->isEnabled());
    QTest::mouseClick(&view.window(), Qt::LeftButton, {}, copy->mapToScene(QPointF(copy->width() / 2, copy->height() / 2)).toPoint());
    EXPECT_TRUE(PeerTools::waitFor([&] { return QGuiApplication::clipboard()->text() != u"earlier contents"; }, 2000));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("[10:00] one\n[10:01] two http://host/live\n[10:02] three"));

    QQuickItem *clear = item(view, "clearButton");
    QTest::mouseClick(&view.window(), Qt::LeftButton, {}, clear->mapToScene(QPointF(clear->width() / 2, clear->height() / 2)).toPoint());
    EXPECT_TRUE(PeerTools::waitFor([&] { return model->eventLog()->logLines().isEmpty(); }, 2000));
    EXPECT_TRUE(item(view, "logPlaceholder")->isVisible());
    EXPECT_FALSE(clear->isEnabled());

    // The next line brings the list back.
    model->eventLog()->addLog(QStringLiteral("Connecting to Радіо Рокс"));
    EXPECT_TRUE(item(view, "logList")->isVisible());
}

TEST_F(EventLogWindowTest, ScreenshotsWithProblemLines)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    model->eventLog()->setLogLines({
        QStringLiteral("[21:04] Connecting to Радіо Рокс (http://listener:pa55@127.0.0.1:8000/roks)"),
        QStringLiteral("[21:04] Redirect to http://127.0.0.1:8001/roks-hd"),
        QStringLiteral("[21:04] Stream: MP3 · 192 kbit/s · 44100 Hz · stereo"),
        QStringLiteral("[21:05] Title: Океан Ельзи — Обійми"),
        QStringLiteral("[21:07] Buffer ran dry, refilling"),
        QStringLiteral("[21:07] Playing again"),
        QStringLiteral("[21:09] Stream ended; no mirror answered"),
        QStringLiteral("[21:09] Failed to reconnect: connection refused <b>bold</b>"),
        QStringLiteral("[21:10] A very long line that goes on and on to show that long lines wrap inside the window instead of being cut at its right edge, as a listener reading a long error expects"),
    });
    PlaybackEngine::StreamInfo info;
    info.url = QUrl(QStringLiteral("http://listener:pa55@127.0.0.1:8000/roks-hd"));
    info.format = QStringLiteral("MP3");
    info.bitrate = 192;
    model->player()->setStreamInfo(info);
    for (bool dark : {false, true}) {
        setDark(dark);
        ScreenshotView view(QSize(720, 440));
        ViewSetup::prepare(view.engine());
        ASSERT_TRUE(view.load(windowUrl, modelProperty()));
        const auto shot = view.take(dark ? QStringLiteral("EventLogWindowDark") : QStringLiteral("EventLogWindow"));
        ASSERT_TRUE(shot) << shot.error();
        EXPECT_FALSE(Screenshot::isBlank(*shot));
        EXPECT_EQ(item(view, "streamSummary")->property("text").toString(), QStringLiteral("MP3 · 192 kbit/s · http://127.0.0.1:8000/roks-hd"));
        // Red problem lines: some pixels in the red of the appearance.
        const QColor red = dark ? QColor(0xff, 0x45, 0x3a) : QColor(0xff, 0x3b, 0x30);
        EXPECT_GT(Screenshot::countNear(*shot, shot->rect(), red, 60), 40);
    }
}

TEST(EventLogModelRows, LinesArriveAsInsertedRowsAndAFullLogShiftsInPlace)
{
    SettingsFile settings;
    AppModel model(StationCatalog(), settings.suite(), nullptr, nullptr);
    EventLogModel log;
    log.setModel(&model);
    QList<std::pair<int, int>> inserted;
    int changed = 0;
    int resets = 0;
    QObject::connect(&log, &QAbstractItemModel::rowsInserted, [&](const QModelIndex &, int first, int last) { inserted << std::pair{first, last}; });
    QObject::connect(&log, &QAbstractItemModel::dataChanged, [&] { ++changed; });
    QObject::connect(&log, &QAbstractItemModel::modelReset, [&] { ++resets; });

    model.eventLog()->addLog(QStringLiteral("one"));
    model.eventLog()->addLog(QStringLiteral("Failed two"));
    EXPECT_EQ(inserted, (QList<std::pair<int, int>>{{0, 0}, {1, 1}}));
    EXPECT_EQ(log.count(), 2);
    EXPECT_TRUE(log.data(log.index(1), EventLogModel::ProblemRole).toBool());
    EXPECT_FALSE(log.data(log.index(0), EventLogModel::ProblemRole).toBool());

    QStringList full;
    for (int i = 0; i < 500; ++i)
        full << QStringLiteral("line %1").arg(i);
    model.eventLog()->setLogLines(full);
    EXPECT_EQ(resets, 1);
    model.eventLog()->addLog(QStringLiteral("newest"));
    ASSERT_EQ(model.eventLog()->logLines().size(), 500);
    EXPECT_EQ(changed, 1) << "the rows stay, their texts shift";
    EXPECT_EQ(log.count(), 500);
    EXPECT_TRUE(log.data(log.index(499), EventLogModel::TextRole).toString().endsWith(u"newest"));

    model.eventLog()->setLogLines({});
    EXPECT_EQ(resets, 2);
    EXPECT_EQ(log.count(), 0);
    EXPECT_EQ(log.allText(), QString());
}

} // namespace
