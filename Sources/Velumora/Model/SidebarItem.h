#pragma once

// What the main window's sidebar has selected, and so which screen the detail pane shows.

#include <QObject>
#include <QString>
#include <QUuid>

#include <cstddef>

class SidebarItem {
    Q_GADGET
    Q_PROPERTY(Kind kind READ kind)
    Q_PROPERTY(QString text READ text)
    Q_PROPERTY(QUuid folderID READ folderID)

public:
    // In declaration order; hashing feeds this position.
    enum Kind : quint8 { home, favorites, history, statistics, recordings, genres, countries, worldSearch, country, genre, folder };
    Q_ENUM(Kind)

    // One of the items without a payload (home … worldSearch).
    SidebarItem(Kind kind = home) : m_kind(kind) {}
    // A two-letter country code in upper case ("UA").
    [[nodiscard]] static SidebarItem countryItem(const QString &code);
    // A genre tag in lower case.
    [[nodiscard]] static SidebarItem genreItem(const QString &tag);
    [[nodiscard]] static SidebarItem folderItem(const QUuid &id);

    [[nodiscard]] Kind kind() const { return m_kind; }
    // The country code or genre tag; empty for the other kinds.
    [[nodiscard]] const QString &text() const { return m_text; }
    // The folder's identifier; null for the other kinds.
    [[nodiscard]] const QUuid &folderID() const { return m_folder; }

    // Texts compare exactly, letter case included.
    bool operator==(const SidebarItem &) const = default;

private:
    Kind m_kind;
    QString m_text;
    QUuid m_folder;
};

[[nodiscard]] size_t qHash(const SidebarItem &item, size_t seed = 0);
