/*
 * Carries one command to the program by one of two routes. When the program is not running, send
 * launches it with the address that startAddress chooses. Otherwise it writes the command file,
 * lets expect rewrite the snapshot, and announces last, so that a written file is already in place
 * when the program is told to look. The functions in Desktop are supplied by the caller, and send
 * tests each one it uses before calling it.
 */
#include "VelumoraWidget/Link/CommandSender.h"

#include "Platform/PrivateFile.h"
#include "Platform/RuntimeFolder.h"
#include "Platform/WidgetSignal.h"
#include "VelumoraCore/WidgetShared.h"
#include "VelumoraCore/WidgetSnapshot.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>

namespace {

using State = WidgetSnapshot::State;

// QSaveFile writes to a temporary file and puts it in place on commit, so a reader finds the old
// content or the new, never a part. After a failure the file at the path is as it was.
bool writeWhole(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// The program beside the widget when it is there (an installed or built pair), else the one on
// the path. Started directly, never through a shell.
QString programPath()
{
    const QFileInfo beside(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("velumora")));
    if (beside.isFile() && beside.isExecutable())
        return beside.filePath();
    return QStringLiteral("velumora");
}

} // namespace

CommandSender::Desktop CommandSender::standard()
{
    Desktop desktop;
    desktop.container = WidgetShared::container();
    desktop.programRunning = [] { return WidgetSignal::programRunning(QDBusConnection::sessionBus()); };
    desktop.watchProgram = [](QObject *owner, std::function<void()> changed) {
        WidgetSignal::watchProgram(QDBusConnection::sessionBus(), owner, std::move(changed));
    };
    desktop.announce = [] { return WidgetSignal::post(QDBusConnection::sessionBus()); };
    desktop.launch = [](const QUrl &address) {
        // The result says only that the process was started, not that it carried out the address.
        return QProcess::startDetached(programPath(),
                                       address.isEmpty() ? QStringList() : QStringList{address.toString(QUrl::FullyEncoded)});
    };
    return desktop;
}

QUrl CommandSender::startAddress(const WidgetCommand &command, const std::optional<WidgetSnapshot> &shown)
{
    if (command.action != WidgetCommand::Action::toggle || !shown || !shown->station)
        return command.url();
    // An empty address is a real answer, not a failure: the launcher then passes no argument.
    if (WidgetSnapshot::isActive(shown->state))
        return {};
    // A toggle over a paused station with the identifier aurora becomes a play address with
    // station=aurora.
    return WidgetCommand{command.id, WidgetCommand::Action::play, shown->station->id, command.date}.url();
}

CommandSender::Delivery CommandSender::send(const WidgetCommand &command, const Desktop &desktop,
                                            const std::optional<WidgetSnapshot> &shown)
{
    // An unset programRunning counts as not running, and an unset launch as a failed start.
    if (!desktop.programRunning || !desktop.programRunning())
        return desktop.launch && desktop.launch(startAddress(command, shown)) ? Delivery::launched : Delivery::undelivered;
    // mkpath also succeeds when the folder already exists. Only the container is made this way;
    // the two folders inside it go through prepare.
    if (desktop.container.isEmpty() || !QDir().mkpath(desktop.container))
        return Delivery::undelivered;
    // Folders only this user can enter, refused when they are links or someone else's.
    const auto folder = RuntimeFolder::prepare(desktop.container, QStringLiteral("Widget"));
    if (!folder)
        return Delivery::undelivered;
    const auto commands = RuntimeFolder::prepare(folder.value(), QLatin1String(WidgetShared::commandsFolder));
    const bool written = commands
                         && writeWhole(QDir(commands.value()).filePath(WidgetShared::commandFileName(command.id)),
                                       command.encoded());
    // A command that was not written must not show as done: no expected state then. The program
    // answers every nudge with its real snapshot, so an expectation never outlives it.
    if (written)
        expect(command, folder.value());
    // Sent whether or not the file was written. The value returned below tells which route was
    // taken, not that the write succeeded.
    if (desktop.announce)
        desktop.announce();
    return Delivery::announced;
}

bool CommandSender::expect(const WidgetCommand &command, const QString &folder)
{
    const QString path = QDir(folder).filePath(QLatin1String(WidgetShared::snapshotFile));
    const std::optional<QByteArray> bytes = PrivateFile::read(path, 1 << 20);
    if (!bytes)
        return false;
    // Decoded without a station limit because the result is written back; a limit would cut the
    // stations past it from the file.
    std::optional<WidgetSnapshot> snapshot = WidgetSnapshot::decode(*bytes);
    if (!snapshot)
        return false;

    switch (command.action) {
    case WidgetCommand::Action::toggle:
        if (!snapshot->station)
            return false;
        // Playing and connecting turn into paused; stopped, paused and failed turn into
        // connecting.
        snapshot->state = WidgetSnapshot::isActive(snapshot->state) ? State::paused : State::connecting;
        break;
    case WidgetCommand::Action::play: {
        if (!command.station)
            return false;
        // The command carries only an identifier, so the name and picture to show must come from
        // the snapshot's own list.
        const auto listed = std::find_if(snapshot->stations.cbegin(), snapshot->stations.cend(),
                                         [&](const WidgetSnapshot::Item &item) { return item.id == *command.station; });
        if (listed == snapshot->stations.cend())
            return false;
        // The title, artist and cover belong to the previous station and would be wrong beside a
        // new one. Playing the same station again keeps them.
        if (!snapshot->station || snapshot->station->id != listed->id) {
            snapshot->station = *listed;
            snapshot->title.reset();
            snapshot->artist.reset();
            snapshot->cover.reset();
        }
        snapshot->state = State::connecting;
        break;
    }
    case WidgetCommand::Action::next:
    case WidgetCommand::Action::previous:
    case WidgetCommand::Action::open:
        return false;
    }
    const std::optional<QByteArray> changed = snapshot->encoded();
    // Members not touched above, such as the station list and the recording mark, go back with the
    // values just read.
    return changed && writeWhole(path, *changed);
}
