/*
 * Decides whether the program stays, lives in the tray or quits, from its visible windows, the
 * setting and the tray. Window events and one timer lead to update(), which takes a fresh
 * situation(), passes it to the pure decide() and acts on the answer. Between calls only flags are
 * kept: whether a check is already queued, whether the program was in the tray, and whether it has
 * asked to quit.
 */
#include "Velumora/App/Shell/TrayStayPolicy.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

#include <algorithm>

TrayStayPolicy::TrayStayPolicy(Hooks hooks, QObject *parent) : QObject(parent), m_hooks(std::move(hooks)) {}

TrayStayPolicy::~TrayStayPolicy()
{
    // The filter is installed only by start(), and the application may be gone before this object
    // is.
    if (m_started && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

TrayStayPolicy::Decision TrayStayPolicy::decide(const Situation &situation)
{
    // A visible window outweighs the rest. Without one, the setting and the tray must both be true
    // to stay; either alone gives quit.
    if (situation.appWindowVisible)
        return Decision::keep;
    if (situation.keepRunningInTray && situation.trayAvailable)
        return Decision::liveInTray;
    return Decision::quit;
}

QString TrayStayPolicy::name(Decision decision)
{
    switch (decision) {
    case Decision::keep:
        return QStringLiteral("keep");
    case Decision::liveInTray:
        return QStringLiteral("liveInTray");
    case Decision::quit:
        return QStringLiteral("quit");
    }
    return {};
}

void TrayStayPolicy::start()
{
    if (m_started)
        return;
    m_started = true;
    // Qt would end the program on the last window whatever the tray; the rule here decides.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    // The application object must exist before start() is called.
    QCoreApplication::instance()->installEventFilter(this);
    // A start that shows no window may send none of the watched events, so this check applies the
    // rule there.
    QTimer::singleShot(m_hooks.launchCheckMs, this, &TrayStayPolicy::update);
}

bool TrayStayPolicy::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // A window shown again brings the program out of the tray, so the next close is seen as one.
    if ((type == QEvent::Close || type == QEvent::Hide || type == QEvent::Show) && !m_updatePending
        && qobject_cast<QWindow *>(watched)) {
        // By the next pass of the event loop a closed window is gone and no longer counts.
        m_updatePending = true;
        // Events that arrive before the check runs share it, such as a close and the hide that
        // follows. The flag is cleared before update(), so that an event during it queues another
        // check.
        QTimer::singleShot(0, this, [this] {
            m_updatePending = false;
            update();
        });
    }
    return QObject::eventFilter(watched, event);
}

TrayStayPolicy::Situation TrayStayPolicy::situation() const
{
    Situation now;
    // A hook that is not set counts as false, so without hooks the last window's closing quits.
    now.keepRunningInTray = m_hooks.keepRunningInTray && m_hooks.keepRunningInTray();
    now.trayAvailable = m_hooks.trayAvailable && m_hooks.trayAvailable();
    const QWindowList windows = QGuiApplication::allWindows();
    now.appWindowVisible = std::any_of(windows.cbegin(), windows.cend(),
                                       [](const QWindow *window) { return window->isVisible() && isAppWindow(window); });
    return now;
}

void TrayStayPolicy::update()
{
    // Windows closing during the shutdown queue further checks, which would otherwise log and quit
    // again.
    if (m_quitRequested)
        return;
    const Situation now = situation();
    const Decision decision = decide(now);
    const bool wasInTray = m_inTray;
    m_inTray = decision == Decision::liveInTray;
    switch (decision) {
    case Decision::keep:
        return;
    case Decision::liveInTray:
        // Logged only on entering the tray: a second check there is silent, while a window shown
        // in between resets m_inTray and the next close logs again.
        if (!wasInTray && m_hooks.log)
            m_hooks.log(QStringLiteral("Windows: all closed, playing on in the tray"));
        return;
    case Decision::quit:
        m_quitRequested = true;
        // With the setting on, quit can only mean that the tray was missing, hence the two lines.
        if (m_hooks.log)
            m_hooks.log(now.keepRunningInTray ? QStringLiteral("Windows: all closed and no tray to live in, quitting")
                                              : QStringLiteral("Windows: all closed, quitting"));
        if (m_hooks.quit)
            m_hooks.quit();
        else
            QCoreApplication::quit();
        return;
    }
}

bool TrayStayPolicy::isAppWindow(const QWindow *window)
{
    if (!window || !window->isTopLevel())
        return false;
    if (window->flags() & (Qt::BypassWindowManagerHint | Qt::X11BypassWindowManagerHint))
        return false;
    const Qt::WindowType type = window->type();
    // Compared whole, not as a bit: Qt::Popup, Qt::Tool and Qt::ToolTip contain the Qt::Window bit
    // and would pass a mask test.
    return type == Qt::Window || type == Qt::Dialog;
}
