// The history screen with 3,000 entries (a year of generated listening) while a search is typed
// letter by letter into its field: each letter, from its key press to the list laid out anew
// (the rows that pass, the list's delegates for the rows in view), and the same with the frame
// drawn (grabbed with the software renderer, a frame's upper bound). The goal is each letter
// within 16 ms; the slowest letter is reported beside the mean.
//
//     build/default/Benchmarks/HistoryScreenBenchmark

#include "Platform/UserDefaults.h"
#include "Support/ListeningYear.h"
#include "Support/XvfbDisplay.h"
#include "Velumora/Model/AppModel.h"
#include "Velumora/Model/Parts/Listening.h"
#include "Velumora/Model/ViewModels/HistoryModel.h"
#include "Velumora/Views/ViewSetup.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>

namespace {

QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems())
        if (QQuickItem *found = findItem(child, name))
            return found;
    return nullptr;
}

struct Screen {
    Screen()
        : model(StationCatalog(), std::make_shared<UserDefaults>(settings.filePath(QStringLiteral("settings.json"))), nullptr, nullptr)
    {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const ListeningYear::Data year = ListeningYear::make(now, QTimeZone::systemTimeZone(),
                                                             {{QStringLiteral("ua.rocks"), QStringLiteral("Радіо Рокс")},
                                                              {QStringLiteral("ua.jazz"), QStringLiteral("Джаз Київ")},
                                                              {QStringLiteral("ua.promin"), QStringLiteral("Радіо Промінь")}},
                                                             3000);
        model.listening()->setHistory(year.history);
        ViewSetup::prepare(*view.engine());
        view.setInitialProperties({{QStringLiteral("model"), QVariant::fromValue(&model)}});
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(930, 720);
        view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Velumora/Views/HistoryScreen.qml")));
        view.show();
        QElapsedTimer wait;
        wait.start();
        while (!view.isExposed() && wait.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        root = view.rootObject();
        list = root ? findItem(root, QStringLiteral("historyList")) : nullptr;
        field = root ? findItem(root, QStringLiteral("historySearch")) : nullptr;
        if (field)
            field->forceActiveFocus();
        rows = root ? root->property("historyRows").value<HistoryModel *>() : nullptr;
    }

    // One key as typed: a letter, or Backspace for none.
    void type(QChar letter)
    {
        QKeyEvent press(QEvent::KeyPress, letter.isNull() ? Qt::Key_Backspace : Qt::Key_unknown, Qt::NoModifier,
                        letter.isNull() ? QString() : QString(letter));
        QCoreApplication::sendEvent(&view, &press);
        QKeyEvent release(QEvent::KeyRelease, letter.isNull() ? Qt::Key_Backspace : Qt::Key_unknown, Qt::NoModifier,
                          letter.isNull() ? QString() : QString(letter));
        QCoreApplication::sendEvent(&view, &release);
        list->ensurePolished();
    }

    QTemporaryDir settings;
    AppModel model;
    QQuickView view;
    QQuickItem *root = nullptr;
    QQuickItem *list = nullptr;
    QQuickItem *field = nullptr;
    HistoryModel *rows = nullptr;
};

// Made at the first benchmark, gone before the application.
std::unique_ptr<Screen> shownScreen;

Screen *screen(benchmark::State &state)
{
    if (!shownScreen)
        shownScreen = std::make_unique<Screen>();
    if (!shownScreen->list || !shownScreen->field || !shownScreen->rows) {
        state.SkipWithError("the history screen did not load");
        return nullptr;
    }
    return shownScreen.get();
}

// Typed and then taken back, letter by letter, so that every letter meets the list as it was.
const QString typed = QStringLiteral("океан ельзи обійми");

void typeLetters(benchmark::State &state, bool draw)
{
    Screen *shown = screen(state);
    if (!shown)
        return;
    qsizetype position = 0;
    bool forward = true;
    double slowest = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        shown->type(forward ? typed.at(position) : QChar());
        if (draw)
            benchmark::DoNotOptimize(shown->view.grabWindow());
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        slowest = std::max(slowest, seconds);
        if (forward && ++position == typed.size())
            forward = false;
        else if (!forward && --position == 0)
            forward = true;
        QCoreApplication::processEvents();
    }
    state.counters["slowest_ms"] = slowest * 1000;
    state.counters["entries"] = double(shown->rows->total());
}

void TypeLetterListLaidOut(benchmark::State &state)
{
    typeLetters(state, false);
}
void TypeLetterFrameDrawn(benchmark::State &state)
{
    typeLetters(state, true);
}

BENCHMARK(TypeLetterListLaidOut)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(360);
BENCHMARK(TypeLetterFrameDrawn)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(72);

} // namespace

int main(int argc, char **argv)
{
    // A real X server with the software renderer, as the screenshots draw; offscreen without Xvfb.
    static XvfbDisplay display;
    if (qEnvironmentVariableIsEmpty("DISPLAY") && !display.start(QSize(1280, 900)))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    QApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Fusion"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    shownScreen.reset();
    benchmark::Shutdown();
    return 0;
}
