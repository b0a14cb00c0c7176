/*
 * Copies the application's palette onto the QML palette objects of one window and of the popups
 * found below its content item. A new window and a change of the application's palette both lead
 * to update(), which reads the palette afresh and hands it to apply() for each target. apply()
 * reaches the colours through Qt's property system, by the names in the two tables, so no private
 * Qt Quick type is needed here.
 */
#include "Velumora/Views/WindowPalette.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QQuickItem>
#include <QSet>

#include <array>
#include <utility>

namespace {

// The roles as the QML palette names them.
constexpr std::array<std::pair<QPalette::ColorRole, const char *>, 20> roles{{
    {QPalette::WindowText, "windowText"},
    {QPalette::Button, "button"},
    {QPalette::Light, "light"},
    {QPalette::Midlight, "midlight"},
    {QPalette::Dark, "dark"},
    {QPalette::Mid, "mid"},
    {QPalette::Text, "text"},
    {QPalette::BrightText, "brightText"},
    {QPalette::ButtonText, "buttonText"},
    {QPalette::Base, "base"},
    {QPalette::Window, "window"},
    {QPalette::Shadow, "shadow"},
    {QPalette::Highlight, "highlight"},
    {QPalette::HighlightedText, "highlightedText"},
    {QPalette::Link, "link"},
    {QPalette::LinkVisited, "linkVisited"},
    {QPalette::AlternateBase, "alternateBase"},
    {QPalette::ToolTipBase, "toolTipBase"},
    {QPalette::ToolTipText, "toolTipText"},
    {QPalette::PlaceholderText, "placeholderText"},
}};

// Each name is a property of the QML palette that holds an object of its own; the roles are set on
// that object.
constexpr std::array<std::pair<QPalette::ColorGroup, const char *>, 3> groups{{
    {QPalette::Active, "active"},
    {QPalette::Inactive, "inactive"},
    {QPalette::Disabled, "disabled"},
}};

} // namespace

WindowPalette::WindowPalette(QObject *parent) : QObject(parent)
{
    // The application object must exist by now. A filter on it sees the events of all objects in
    // the main thread, so eventFilter() has to stay cheap.
    QCoreApplication::instance()->installEventFilter(this);
}

void WindowPalette::setWindow(QQuickWindow *window)
{
    if (m_window == window)
        return;
    // The QPointer turns null when the window is destroyed, and update() then does nothing.
    m_window = window;
    update();
    Q_EMIT windowChanged();
}

bool WindowPalette::apply(const QPalette &from, QObject *palette)
{
    if (!palette)
        return false;
    bool complete = true;
    for (const auto &[group, groupName] : groups) {
        auto *colors = palette->property(groupName).value<QObject *>();
        if (!colors)
            return false;
        // setProperty() stands before the && so that one refused role does not keep the later ones
        // from being set.
        for (const auto &[role, roleName] : roles)
            complete = colors->setProperty(roleName, from.color(group, role)) && complete;
    }
    return complete;
}

bool WindowPalette::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationPaletteChange)
        update();
    return QObject::eventFilter(watched, event);
}

void WindowPalette::update()
{
    if (!m_window)
        return;
    const QPalette palette = QGuiApplication::palette();
    apply(palette, m_window->property("palette").value<QObject *>());
    // A popup (menu, popover) takes its parent's palette when it is made and when its parent
    // changes window, not when that palette changes later: it would stay light in a window gone
    // dark. Each one of the window's, submenus too, gets the palette itself.
    QSet<QObject *> popups;
    QList<QQuickItem *> items{m_window->contentItem()};
    // Walks the tree of visual children. A popup is a QObject but no item, so it is looked for
    // among the objects each item owns; findChildren() goes all the way down, so several items can
    // find the same popup and the set keeps it once.
    while (!items.isEmpty()) {
        QQuickItem *item = items.takeLast();
        items.append(item->childItems());
        const QList<QObject *> owned = item->findChildren<QObject *>();
        for (QObject *each : owned)
            if (each->inherits("QQuickPopup"))
                popups.insert(each);
    }
    for (QObject *popup : std::as_const(popups))
        apply(palette, popup->property("palette").value<QObject *>());
}
