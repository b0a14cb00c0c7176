#pragma once

// What assistive technology reads of the views' controls. Qt 6.4 reports every control in the
// role of its C++ type, whatever the view declared (a picker is a button, a link a button), says
// nothing of a checkable button's state, and announces a disabled control as enabled. This
// interface keeps Qt Quick's own and tells the truth on those three: the declared role, a
// checkable button as a check box with its checked state, and a disabled control as disabled.
//
//     ControlAccessible::install();   // before the first view is shown

#include <QtQuick/private/qaccessiblequickitem_p.h>

class ControlAccessible : public QAccessibleQuickItem {
public:
    explicit ControlAccessible(QQuickItem *control);

    // Installs the factory that gives every control of the views this interface; once is enough.
    static void install();

    [[nodiscard]] QAccessible::Role role() const override;
    [[nodiscard]] QAccessible::State state() const override;
};
