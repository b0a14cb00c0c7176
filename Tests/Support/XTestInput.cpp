/*
 * Turns each pointer or keyboard action into one xdotool command line and runs it in a child
 * process. at() gives the words for a pointer move, the calls add pauses, buttons or text, and
 * run() waits for the tool and makes a PeerError of a failed start, a timeout or a bad exit. A
 * whole gesture goes into a single run, so no new process has to start between press and release.
 */
#include "Support/XTestInput.h"

#include "Support/PeerTools.h"

#include <QProcess>

namespace XTestInput {

namespace {

Expected<void, PeerError> run(const QStringList &arguments)
{
    QProcess xdotool;
    xdotool.setProcessChannelMode(QProcess::MergedChannels);
    xdotool.start(QStringLiteral("xdotool"), arguments);
    if (!xdotool.waitForStarted(10000))
        return peerFailure(QStringLiteral("xdotool did not start: ") + xdotool.errorString());
    if (!PeerTools::waitFor([&] { return xdotool.state() == QProcess::NotRunning; }, 30000 * PeerTools::sanitizerSlowdown)) {
        // Killed and waited for, so that the QProcess is not destroyed while its program still
        // runs.
        xdotool.kill();
        xdotool.waitForFinished();
        return peerFailure(QStringLiteral("xdotool did not end: ") + arguments.join(u' '));
    }
    if (xdotool.exitStatus() != QProcess::NormalExit || xdotool.exitCode() != 0)
        return peerFailure(QStringLiteral("xdotool %1 failed: %2").arg(arguments.join(u' '), QString::fromUtf8(xdotool.readAll())));
    return {};
}

QStringList at(QPoint point)
{
    return {QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y())};
}

const QString pause = QStringLiteral("sleep");

} // namespace

QStringList programs()
{
    return {QStringLiteral("xdotool")};
}

Expected<void, PeerError> moveTo(QPoint point)
{
    return run(at(point));
}

Expected<void, PeerError> click(QPoint point)
{
    return run(at(point) + QStringList{pause, QStringLiteral("0.1"), QStringLiteral("click"), QStringLiteral("1")});
}

Expected<void, PeerError> drag(const QList<QPoint> &path, int steps)
{
    if (path.size() < 2 || steps < 1)
        return peerFailure(QStringLiteral("a drag needs two points and a step"));
    QStringList arguments = at(path.first()) + QStringList{pause, QStringLiteral("0.2"), QStringLiteral("mousedown"), QStringLiteral("1")};
    for (qsizetype leg = 1; leg < path.size(); ++leg) {
        const QPoint from = path.at(leg - 1);
        const QPoint to = path.at(leg);
        // Step 0 is left out because the pointer is already there. From x = 0 to 120 in 12 steps,
        // the moves go to 10, 20 and so on, and the last lands exactly on 120.
        for (int step = 1; step <= steps; ++step)
            arguments << pause << QStringLiteral("0.04") << at(from + (to - from) * step / steps);
    }
    arguments << pause << QStringLiteral("0.3") << QStringLiteral("mouseup") << QStringLiteral("1");
    return run(arguments);
}

Expected<void, PeerError> type(const QString &text)
{
    return run({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), text});
}

Expected<void, PeerError> key(const QString &keys)
{
    return run({QStringLiteral("key"), keys});
}

} // namespace XTestInput
