// The main window's start: from the start of a process to the first frame of the main window on
// a private X server, with the scene-graph backend the program itself would choose there (none
// forced: where Mesa emulates OpenGL, the software renderer), and the process's resident memory
// with the window open. Each iteration starts a fresh process: this executable itself, asked to
// be the window.
#include "Platform/OpenGLRenderer.h"
#include "Platform/UserDefaults.h"
#include "Support/XvfbDisplay.h"
#include "Velumora/App/Shell/SceneBackend.h"
#include "Velumora/Model/AppModel.h"
#include "Velumora/Model/Parts/StationLibrary.h"
#include "Velumora/Views/ViewSetup.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr char childFlag[] = "--main-window-child";

// Resident memory of this process in kilobytes.
long residentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// The child: a model with a small library, the main window, and one line at its first frame.
int runChild(int argc, char **argv)
{
    // As the program starts: views compiled ahead of time, no JIT.
    if (!qEnvironmentVariableIsSet("QV4_FORCE_INTERPRETER"))
        qputenv("QV4_FORCE_INTERPRETER", "1");
    QApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Fusion"));
    // The program's own choice of backend, before the first window.
    const SceneBackend::Choice backend = SceneBackend::apply();
    std::fprintf(stderr, "%s\n", qPrintable(backend.logLine));
    QTemporaryDir settings;
    AppModel model(StationCatalog(), std::make_shared<UserDefaults>(settings.filePath(QStringLiteral("settings.json"))), nullptr, nullptr);
    Library library;
    for (int i = 0; i < 40; ++i)
        library.add(QStringLiteral("own:%1").arg(i), std::nullopt, std::nullopt,
                    Station {QStringLiteral("own:%1").arg(i), QStringLiteral("Станція №%1").arg(i)});
    model.library()->setTree(library);

    QQmlEngine engine;
    ViewSetup::prepare(engine);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Velumora/Views/MainWindow.qml")));
    std::unique_ptr<QObject> root(component.createWithInitialProperties({{QStringLiteral("model"), QVariant::fromValue(&model)}}));
    auto *window = qobject_cast<QQuickWindow *>(root.get());
    if (!window) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    QObject::connect(window, &QQuickWindow::frameSwapped, &app, [&] {
        // Let the frame settle so the memory counts what an open window holds.
        QTimer::singleShot(200, &app, [&] {
            std::printf("first-frame rss=%ld\n", residentKilobytes());
            std::fflush(stdout);
            app.quit();
        });
    }, Qt::SingleShotConnection);
    window->show();
    return app.exec();
}

void MainWindowFirstFrame(benchmark::State &state)
{
    static XvfbDisplay display;
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        if (auto started = display.start(QSize(1280, 900)); !started) {
            state.SkipWithError("no X server (Xvfb) for the window");
            return;
        }
    }
    long rss = 0;
    for (auto _ : state) {
        QProcess child;
        child.setProgram(QCoreApplication::applicationFilePath());
        child.setArguments({QString::fromLatin1(childFlag)});
        // The backend line, and any warning, reach the benchmark's output.
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QElapsedTimer timer;
        timer.start();
        child.start();
        QByteArray out;
        while (!out.contains('\n') && child.waitForReadyRead(30000))
            out += child.readAllStandardOutput();
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        child.waitForFinished(10000);
        if (!out.startsWith("first-frame")) {
            state.SkipWithError("the window drew no frame");
            return;
        }
        state.SetIterationTime(seconds - 0.2); // less the settling wait
        rss = out.mid(out.indexOf("rss=") + 4).trimmed().toLong();
    }
    state.counters["rss_MiB"] = double(rss) / 1024.0;
}
BENCHMARK(MainWindowFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], childFlag) == 0)
        return runChild(argc, argv);
    // The child the backend's choice starts to learn which OpenGL renderer the display has.
    if (argc == 2 && std::strcmp(argv[1], OpenGLRenderer::childFlag) == 0)
        return OpenGLRenderer::answerAsChild(argc, argv);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
