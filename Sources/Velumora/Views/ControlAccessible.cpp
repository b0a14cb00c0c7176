/*
 * Registers an accessibility factory that answers for Qt Quick controls, then corrects what Qt
 * Quick's own interface reports for them. The state is worked out from the corrected role, so both
 * agree on what counts as a check box.
 */
#include "Velumora/Views/ControlAccessible.h"

#include <QtQuick/private/qquickaccessibleattached_p.h>
#include <QtQuick/private/qquickitem_p.h>

namespace {

QAccessibleInterface *controlFactory(const QString &, QObject *object)
{
    // Asked for the object's own class first; Qt Quick's factory answers for everything else.
    auto *item = qobject_cast<QQuickItem *>(object);
    if (!item || !object->inherits("QQuickControl") || !QQuickItemPrivate::get(item)->isAccessible)
        return nullptr;
    return new ControlAccessible(item);
}

} // namespace

ControlAccessible::ControlAccessible(QQuickItem *control) : QAccessibleQuickItem(control) {}

void ControlAccessible::install()
{
    // A static's initialiser runs once, so further calls don't stack a second factory.
    static const bool installed = [] {
        QAccessible::installFactory(controlFactory);
        return true;
    }();
    (void)installed;
}

QAccessible::Role ControlAccessible::role() const
{
    QAccessible::Role role = QAccessibleQuickItem::role();
    // A control with no declared role, or with NoRole, keeps the one Qt Quick gave it.
    if (const QQuickAccessibleAttached *attached = QQuickAccessibleAttached::attachedProperties(item());
        attached && attached->role() != QAccessible::NoRole)
        role = attached->role();
    // Tested after the declared role, so a checkable control declared as a button still becomes a
    // check box. An item without the property reads as false.
    if ((role == QAccessible::Button || role == QAccessible::ListItem) && item()->property("checkable").toBool())
        role = QAccessible::CheckBox;
    return role;
}

QAccessible::State ControlAccessible::state() const
{
    QAccessible::State state = QAccessibleQuickItem::state();
    const QAccessible::Role shown = role();
    if (shown == QAccessible::CheckBox || shown == QAccessible::RadioButton)
        state.checkable = true;
    if (!item()->isEnabled()) {
        state.disabled = true;
        state.focusable = false;
    }
    return state;
}
