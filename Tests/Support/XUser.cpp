#include "Support/XUser.h"

#include "Support/Screenshot.h"

#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>

#include <cstdlib>

namespace {

Expected<void, PeerError> xdotool(const QStringList &arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    if (!tool.waitForFinished(20000))
        return Unexpected(PeerError{QStringLiteral("xdotool %1 did not finish").arg(arguments.join(u' '))});
    if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return Unexpected(PeerError{QStringLiteral("xdotool %1: %2").arg(arguments.join(u' '), QString::fromLocal8Bit(tool.readAllStandardError()))});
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
    if (!item || !item->window())
        return {};
    // Places the item and draws a frame, as a click in the window would need.
    (void)Screenshot::centreInWindow(item);
    return item->window()->mapToGlobal(item->mapToScene(point).toPoint());
}

Expected<void, PeerError> move(QPoint point)
{
    return xdotool(at(point));
}

Expected<void, PeerError> click(QPoint point, int button)
{
    return xdotool(at(point) << QStringLiteral("click") << QString::number(button));
}

Expected<void, PeerError> wheel(QPoint point, int notches)
{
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

Expected<void, PeerError> drag(QPoint from, QPoint to, int steps)
{
    QStringList arguments = at(from) << QStringLiteral("mousedown") << QStringLiteral("1");
    for (int step = 1; step <= steps; ++step) {
        const QPoint next = from + (to - from) * step / steps;
        arguments << QStringLiteral("sleep") << QStringLiteral("0.03") << at(next);
    }
    arguments << QStringLiteral("mouseup") << QStringLiteral("1");
    return xdotool(arguments);
}

} // namespace XUser
