.pragma library

// What a click does, for assistive technology's press action: Qt 6.4's own buttons answer it
// without doing anything. A checkable button toggles first (a checked one of an exclusive group
// stays checked), a button with an action triggers it.
function press(button) {
    if (!button.enabled)
        return
    if (button.action) {
        button.action.trigger(button)
        return
    }
    if (button.checkable && !(button.checked && button.autoExclusive)) {
        button.toggle()
        button.toggled()
    }
    button.clicked()
}
