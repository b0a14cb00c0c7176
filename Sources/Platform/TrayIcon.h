#pragma once

// The program's icon in the desktop's tray (the menu-bar extra of other systems): a
// StatusNotifierItem on the session bus where a tray host listens there, else the X11 system
// tray. It shows an icon and a plain-text tool tip, reports clicks and offers a context menu.

#include <QIcon>
#include <QList>
#include <QObject>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QSystemTrayIcon;

class TrayIcon : public QObject {
    Q_OBJECT

public:
    explicit TrayIcon(QObject *parent = nullptr);
    ~TrayIcon() override;

    // Whether the desktop shows tray icons at all: a StatusNotifierWatcher on the session bus with a
    // host registered, or on X11 a system-tray manager. Never waits on the watcher (TrayPresence).
    [[nodiscard]] static bool isAvailable();

    // Maps a symbol name ("radio") to its icon; without it the name is looked up in the icon theme.
    std::function<QIcon(const QString &symbol)> iconForSymbol;
    // Shows the icon of a symbol name; a name without an icon keeps the icon shown before.
    void setSymbol(const QString &symbol);
    [[nodiscard]] QString symbol() const { return m_symbol; }
    void setIcon(const QIcon &icon);

    // The tool tip, always shown as plain text: texts from outside (station names, titles) never
    // become markup.
    void setToolTip(const QString &text);
    [[nodiscard]] QString toolTip() const { return m_toolTip; }
    // The text handed to the tray: a zero-width space after each "<" and "&", so that no host and
    // no Qt label takes it for markup, while it reads the same.
    [[nodiscard]] static QString plainForTray(const QString &text);

    // The context menu: the given actions in order (they stay the caller's).
    void setMenuActions(const QList<QAction *> &actions);
    [[nodiscard]] QList<QAction *> menuActions() const;

    void show();
    void hide();
    [[nodiscard]] bool isVisible() const;

Q_SIGNALS:
    // A click on the icon (or its activation by keyboard). The geometry is the icon's place on the
    // screen, or empty when the desktop does not tell it (a StatusNotifierItem host does not).
    void clicked(const QRect &geometry);

private:
    std::unique_ptr<QSystemTrayIcon> m_icon;
    std::unique_ptr<QMenu> m_menu;
    QString m_symbol;
    QString m_toolTip;
};
