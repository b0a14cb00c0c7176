/*
 * Sends input by running xdotool once per call, and finds the screen points of Qt Quick items for
 * it. A test takes a point from onItem() and passes it to a pointer call, which builds the
 * arguments from at() and hands them to xdotool(). That function waits for the tool to end and
 * returns a failure as a PeerError.
 */
#include "Support/XUser.h"

#include "Support/PeerTools.h"
#include "Support/Screenshot.h"

#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>

#include <cstdlib>

namespace {

Expected<void, PeerError> xdotool(const QStringList &arguments)
{
    QProcess tool;
    // Joins the error output to the normal output, so that the failure message below can quote
    // what the tool said.
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(QStringLiteral("xdotool"), arguments);
    if (!tool.waitForStarted(10000))
        return peerFailure(QStringLiteral("xdotool did not start: ") + tool.errorString());
    // The events flow meanwhile, so that a program in this process takes the input as it comes.
    if (!PeerTools::waitFor([&] { return tool.state() == QProcess::NotRunning; }, 30000 * PeerTools::sanitizerSlowdown)) {
        tool.kill();
        tool.waitForFinished();
        return peerFailure(QStringLiteral("xdotool did not end: ") + arguments.join(u' '));
    }
    // Both tests are needed: a crash is not a normal exit, and a normal exit can still carry a
    // failure code.
    if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return peerFailure(QStringLiteral("xdotool %1 failed: %2").arg(arguments.join(u' '), QString::fromUtf8(tool.readAll())));
    return {};
}

QStringList at(QPoint point)
{
    return {QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y())};
}

} // namespace

namespace XUser {

QStringList programs()
{
    return {QStringLiteral("xdotool")};
}

QPoint onItem(QQuickItem *item)
{
    return item ? onItem(item, QPointF(item->width() / 2, item->height() / 2)) : QPoint();
}

QPoint onItem(QQuickItem *item, QPointF point)
{
    // Without an item or a window there is nothing to map, and the result is the point (0, 0).
    if (!item || !item->window())
        return {};
    // Places the item and draws a frame, as a click in the window would need.
    (void)Screenshot::centreInWindow(item);
    // Goes from the item to the window's scene, rounds to whole pixels, then adds the window's
    // place on the screen: scene point (40.4, 20) in a window at (100, 50) gives (140, 70).
    return item->window()->mapToGlobal(item->mapToScene(point).toPoint());
}

Expected<void, PeerError> move(QPoint point)
{
    return xdotool(at(point));
}

Expected<void, PeerError> click(QPoint point, int button)
{
    return xdotool(at(point) << QStringLiteral("sleep") << QStringLiteral("0.1") << QStringLiteral("click") << QString::number(button));
}

Expected<void, PeerError> wheel(QPoint point, int notches)
{
    // X reports wheel turns as button clicks, 4 for up and 5 for down, one for each notch: -3
    // becomes three clicks of button 5, 30 ms apart.
    return xdotool(at(point) << QStringLiteral("click") << QStringLiteral("--repeat") << QString::number(std::abs(notches))
                             << QStringLiteral("--delay") << QStringLiteral("30") << (notches > 0 ? QStringLiteral("4") : QStringLiteral("5")));
}

Expected<void, PeerError> keys(const QStringList &keys)
{
    return xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("40")} + keys);
}

Expected<void, PeerError> key(const QString &key)
{
    return keys({key});
}

Expected<void, PeerError> type(const QString &text)
{
    return xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), text});
}

Expected<void, PeerError> drag(const QList<QPoint> &path, int steps)
{
    // One point alone has no leg to move along, and `steps` is a divisor below.
    if (path.size() < 2 || steps < 1)
        return peerFailure(QStringLiteral("a drag needs two points and a step"));
    const QString pause = QStringLiteral("sleep");
    QStringList arguments = at(path.first()) << pause << QStringLiteral("0.2") << QStringLiteral("mousedown") << QStringLiteral("1");
    for (qsizetype leg = 1; leg < path.size(); ++leg) {
        const QPoint from = path.at(leg - 1);
        const QPoint to = path.at(leg);
        // Each leg gets the full number of steps whatever its length, so three points with 12
        // steps make 24 moves and a longer leg moves faster.
        for (int step = 1; step <= steps; ++step)
            arguments << pause << QStringLiteral("0.04") << at(from + (to - from) * step / steps);
    }
    arguments << pause << QStringLiteral("0.3") << QStringLiteral("mouseup") << QStringLiteral("1");
    return xdotool(arguments);
}

} // namespace XUser
