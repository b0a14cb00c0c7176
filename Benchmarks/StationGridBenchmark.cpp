// A genre's grid of 5,000 stations in the main window: its resident memory once the grid has
// opened and been scrolled from its top to its end, against the home screen's. The goal is at
// most 20 MB more than the home screen (the grid makes cards only for the rows in view). Also the
// time the grid takes to open. On a private X server (Xvfb) with the software renderer, in this
// process: the window, the model and its catalog are the program's own.
//
//     build/default/Benchmarks/StationGridBenchmark

#include "Platform/UserDefaults.h"
#include "ProcessFigures.h"
#include "Support/Screenshot.h"
#include "Support/XvfbDisplay.h"
#include "Velumora/Model/AppModel.h"
#include "Velumora/Model/Parts/Navigation.h"
#include "Velumora/Model/SidebarItem.h"
#include "Velumora/Views/Appearance.h"
#include "Velumora/Views/ViewSetup.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QQuickItem>
#include <QQuickStyle>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

StationCatalog largeCatalog(int count)
{
    const char *tags[] = {"rock", "pop", "jazz"};
    QList<Station> stations;
    for (int i = 0; i < count; ++i) {
        Station s;
        s.id = QStringLiteral("grid.%1").arg(i);
        s.name = QStringLiteral("Радіо Хвиля %1").arg(i);
        s.streams = {QUrl(QStringLiteral("http://127.0.0.1:9/%1").arg(i))};
        s.countryCode = i % 2 ? QStringLiteral("UA") : QStringLiteral("PL");
        // Every station is rock; some carry a second tag.
        s.tags = {QStringLiteral("rock"), QString::fromLatin1(tags[i % 3])};
        s.bitrate = 128;
        s.featured = i < 4;
        stations << s;
    }
    return StationCatalog(1, stations);
}

void settle(QQuickWindow &window, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        window.update();
        QTest::qWait(20);
    }
}

void GridOfFiveThousand(benchmark::State &state)
{
    static int argc = 1;
    static char name[] = "StationGridBenchmark";
    static char *argv[] = {name, nullptr};
    static XvfbDisplay display;
    static const bool started = qEnvironmentVariableIsSet("DISPLAY") || display.start(QSize(1400, 900)).has_value();
    if (!started) {
        state.SkipWithError("no X display (Xvfb did not start)");
        return;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("QT_QUICK_BACKEND", "software");
    static QApplication application(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Fusion"));
    Appearance appearance(nullptr);
    Appearance::setInstance(&appearance);
    appearance.setOwnReduceMotion(true);

    for (auto _ : state) {
        QTemporaryDir folder;
        auto defaults = std::make_shared<UserDefaults>(folder.filePath(QStringLiteral("settings.json")));
        AppModel model(largeCatalog(5000), defaults, nullptr, nullptr);
        ScreenshotView view(QSize(1180, 780));
        ViewSetup::prepare(view.engine());
        const auto loaded = view.load(QUrl(QStringLiteral("qrc:/qt/qml/Velumora/Views/MainWindow.qml")), {{QStringLiteral("model"), QVariant::fromValue(&model)}});
        if (!loaded) {
            state.SkipWithError(loaded.error().message.toStdString().c_str());
            return;
        }
        QQuickWindow &window = view.window();
        window.show();
        if (!QTest::qWaitForWindowExposed(&window)) {
            state.SkipWithError("the window did not show");
            return;
        }
        settle(window, 1500);
        const double home = memoryOf(getpid(), "VmRSS:");

        QElapsedTimer opening;
        opening.start();
        model.navigation()->setSelection(SidebarItem::genreItem(QStringLiteral("rock")));
        QQuickItem *grid = nullptr;
        while (!(grid = Screenshot::findItem(&window, QStringLiteral("stationGrid"))) && opening.elapsed() < 10000)
            QTest::qWait(5);
        QTest::qWait(1);
        const double openMs = double(opening.nsecsElapsed()) / 1e6;
        if (!grid) {
            state.SkipWithError("the grid did not open");
            return;
        }
        settle(window, 500);
        // From the top to the end, a screen at a time, each step drawn.
        const qreal end = grid->property("contentHeight").toReal();
        for (qreal y = 0; y < end; y += grid->height()) {
            grid->setProperty("contentY", y);
            window.update();
            QTest::qWait(8);
        }
        settle(window, 1000);
        const double scrolled = memoryOf(getpid(), "VmRSS:");
        state.counters["home_MiB"] = home;
        state.counters["grid_MiB"] = scrolled;
        state.counters["above_home_MiB"] = scrolled - home;
        state.counters["goal_MiB"] = 20;
        state.counters["open_ms"] = openMs;
        state.counters["cards"] = double(grid->property("count").toInt());
    }
    Appearance::setInstance(nullptr);
}

BENCHMARK(GridOfFiveThousand)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
