#pragma once

// One of the world search's filter pickers: "all" first, then one entry per country or genre.
// Row 0 stands for no filter (an empty value).

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

class WorldFiltersModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The world search owns its pickers.")

    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    struct Entry {
        QString value; // the country code or the tag's name; empty for "all"
        QString label; // what the picker shows
        bool operator==(const Entry &) const = default;
    };
    enum Role { ValueRole = Qt::UserRole + 1, LabelRole };

    // allKey: the translation key (context "Velumora") of the "all" entry.
    explicit WorldFiltersModel(const char *allKey, QObject *parent = nullptr);

    // The entries after "all".
    void setEntries(const QList<Entry> &entries);
    [[nodiscard]] const QList<Entry> &entries() const { return m_entries; }
    // Rows, "all" included.
    [[nodiscard]] int count() const { return int(m_entries.size()) + 1; }
    // The row of a value; 0 ("all") for an empty or unknown one.
    Q_INVOKABLE int rowOf(const QString &value) const;
    Q_INVOKABLE QString valueAt(int row) const;
    Q_INVOKABLE QString labelAt(int row) const;

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    const char *m_allKey;
    QList<Entry> m_entries;
};
