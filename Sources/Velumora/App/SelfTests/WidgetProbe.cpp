/*
 * Runs the widget link's checks in one pass and turns them into a result of 0 or 1. It first posts
 * a nudge and listens for it. Then, if it can claim the single-instance name, it has a temporary
 * model and bridge write a snapshot. It reads the snapshot back from the shared folder, counts the
 * pictures and looks for the widget program. A failed check sets a flag or counts at the end, so
 * later checks still report; only missing probe settings end the run early.
 */
#include "Velumora/App/SelfTests/WidgetProbe.h"

#include "Platform/SingleInstance.h"
#include "Platform/WidgetSignal.h"
#include "Velumora/App/Adapters/AppModelWidgetSource.h"
#include "Velumora/App/SelfTests/ProbeSettings.h"
#include "Velumora/Model/AppModel.h"
#include "Velumora/Model/LibraryStore.h"
#include "Velumora/System/WidgetFolderBridge.h"
#include "VelumoraCore/WidgetShared.h"
#include "VelumoraCore/WidgetSnapshot.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

// Turns the main thread's events until the condition holds or the time is up.
template <typename Condition>
void turnUntil(Condition done, int ms)
{
    const QDeadlineTimer deadline(ms);
    // The condition comes first, so one that already holds returns without turning events. The 50
    // ms cap bounds a single pass, so the deadline is looked at again even while events keep
    // arriving.
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

// Copies the library file and its pictures into `to`: the model may rewrite what it reads.
void copyLibrary(const QString &from, const QString &to)
{
    // QFile::copy does not overwrite: a library file already in the target folder would stay as it
    // is.
    QFile::copy(QDir(from).filePath(QLatin1String(LibraryStore::libraryFile)), QDir(to).filePath(QLatin1String(LibraryStore::libraryFile)));
    const QDir artwork(QDir(from).filePath(QLatin1String(LibraryStore::artworkFolder)));
    // QFile::copy creates no folders, so the artwork folder has to be made before the pictures are
    // copied.
    if (!artwork.exists() || !QDir(to).mkpath(QLatin1String(LibraryStore::artworkFolder)))
        return;
    for (const QString &name : artwork.entryList(QDir::Files))
        QFile::copy(artwork.filePath(name), QDir(to).filePath(QLatin1String(LibraryStore::artworkFolder) + QLatin1Char('/') + name));
}

} // namespace

int WidgetProbe::run(const StationCatalog &catalog, QTextStream &out)
{
    const std::unique_ptr<ProbeSettings> settings = ProbeSettings::make(QStringLiteral("velumora.probe-widget"), out);
    if (!settings)
        return 1;
    const QString container = WidgetShared::container();
    const QString folder = WidgetShared::folder(container);
    out << "Container: " << QDir::toNativeSeparators(folder) << '\n';
    out.flush();

    // The widget's nudge, sent and heard by this process on the session bus.
    const QDBusConnection bus = QDBusConnection::sessionBus();
    WidgetSignal listener(bus);
    bool heard = false;
    QObject::connect(&listener, &WidgetSignal::nudged, [&heard] { heard = true; });
    // If listening or posting fails, the two-second wait is skipped and the nudge counts as not
    // heard.
    if (listener.isListening() && WidgetSignal::post(bus))
        turnUntil([&heard] { return heard; }, 2000);
    out << "Session nudge: " << (heard ? "heard" : "not heard") << '\n';
    bool failed = !heard;

    {
        SingleInstance instance(SingleInstance::standard());
        // A refused claim is no failure: the checks below then read the snapshot that is already
        // in the folder.
        if (!instance.claim()) {
            out << "Velumora is running: its snapshot is left alone\n";
        } else {
            const QString library = settings->folder(QStringLiteral("library"));
            copyLibrary(LibraryStore::standardFolder(), library);
            AppModel model(catalog, settings->defaults(), nullptr, std::make_shared<LibraryStore>(library));
            WidgetFolderBridge::Options options;
            options.container = container;
            // The widget source keeps a pointer to the model, so the bridge is declared after it
            // and destroyed before it.
            std::unique_ptr<WidgetFolderBridge> bridge =
                WidgetFolderBridge::make(std::make_unique<AppModelWidgetSource>(&model), std::move(options));
            // The snapshot of a program that has ended, written at once with its pictures.
            if (bridge) {
                bridge->start();
                bridge->stop();
            }
        }
        // The name goes only now, with the files written.
    }

    QFile file(QDir(folder).filePath(QLatin1String(WidgetShared::snapshotFile)));
    // A file that cannot be opened and one that does not decode both end as no snapshot.
    const std::optional<WidgetSnapshot> snapshot =
        file.open(QIODevice::ReadOnly) ? WidgetSnapshot::decode(file.readAll()) : std::nullopt;
    if (!snapshot) {
        out << "Snapshot: none\n";
        failed = true;
    } else {
        const QDir artwork(QDir(folder).filePath(QLatin1String(WidgetShared::artworkFolder)));
        const QSet<QString> named = snapshot->files();
        // The names form a set, so a picture shared by several stations counts once. With three
        // named and two on disk the line says "2 of 3 pictures" and the probe fails; with none
        // named, 0 of 0 passes.
        const auto found = std::count_if(named.begin(), named.end(), [&](const QString &name) { return QFileInfo(artwork.filePath(name)).isFile(); });
        out << "Snapshot: running " << (snapshot->appRunning ? "true" : "false") << ", " << WidgetSnapshot::stateName(snapshot->state)
            << ", station " << (snapshot->station ? snapshot->station->name : QStringLiteral("none")) << ", " << snapshot->stations.size()
            << " stations (" << (snapshot->stationsAreFavorites ? "favorites" : "recommended") << "), " << found << " of " << named.size()
            << " pictures\n";
        if (found < named.size())
            failed = true;
    }

    const QFileInfo program(QDir(QCoreApplication::applicationDirPath()).filePath(QLatin1String(widgetProgram)));
    const bool installed = program.isFile() && program.isExecutable();
    out << "Widget program: " << (installed ? QDir::toNativeSeparators(program.filePath()) : QStringLiteral("not found")) << '\n';
    return installed && !failed ? 0 : 1;
}
