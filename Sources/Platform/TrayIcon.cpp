/*
 * Wraps one QSystemTrayIcon, which stays hidden until show(), and keeps beside it the symbol name
 * and the tool tip as the caller gave them. The setters pass their values on to that icon, and its
 * activations come back as clicked(). Whether there is a tray to show it in is asked of
 * TrayPresence.
 */
#include "Platform/TrayIcon.h"

#include "Platform/TrayPresence.h"

#include <QGuiApplication>
#include <QMenu>
#include <QSystemTrayIcon>

TrayIcon::TrayIcon(QObject *parent) : QObject(parent), m_icon(std::make_unique<QSystemTrayIcon>())
{
    connect(m_icon.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // A double click, a middle click or a request for the context menu is not reported.
        if (reason == QSystemTrayIcon::Trigger)
            Q_EMIT clicked(m_icon->geometry());
    });
}

TrayIcon::~TrayIcon()
{
    // The menu goes after the icon that shows it.
    m_icon.reset();
}

bool TrayIcon::isAvailable()
{
    return TrayPresence::instance().isAvailable();
}

void TrayIcon::setSymbol(const QString &symbol)
{
    const QIcon icon = iconForSymbol ? iconForSymbol(symbol) : QIcon::fromTheme(symbol);
    // An unknown name changes neither the picture nor symbol(), so the two still agree.
    if (icon.isNull())
        return;
    m_symbol = symbol;
    m_icon->setIcon(icon);
}

void TrayIcon::setIcon(const QIcon &icon)
{
    // A picture set directly has no name, so symbol() is empty from here on.
    m_symbol.clear();
    m_icon->setIcon(icon);
}

QString TrayIcon::plainForTray(const QString &text)
{
    // "A<B" becomes "A<", U+200B, "B": three characters turn into four.
    constexpr QChar zeroWidthSpace(0x200B);
    QString plain;
    plain.reserve(text.size());
    for (const QChar c : text) {
        plain += c;
        if (c == QLatin1Char('<') || c == QLatin1Char('&'))
            plain += zeroWidthSpace;
    }
    return plain;
}

void TrayIcon::setToolTip(const QString &text)
{
    m_toolTip = text;
    m_icon->setToolTip(plainForTray(text));
}

void TrayIcon::setMenuActions(const QList<QAction *> &actions)
{
    auto menu = std::make_unique<QMenu>();
    menu->addActions(actions);
    // The icon does not own its menu. It gets the new one before the assignment below deletes the
    // old, so it never points at a deleted menu.
    m_icon->setContextMenu(menu.get());
    m_menu = std::move(menu);
}

QList<QAction *> TrayIcon::menuActions() const
{
    return m_menu ? m_menu->actions() : QList<QAction *>();
}

void TrayIcon::show()
{
    // A tray icon without an icon is not shown at all; the program's own icon stands in.
    if (m_icon->icon().isNull())
        m_icon->setIcon(QGuiApplication::windowIcon());
    m_icon->show();
}

void TrayIcon::hide()
{
    m_icon->hide();
}

bool TrayIcon::isVisible() const
{
    return m_icon->isVisible();
}
