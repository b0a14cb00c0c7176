#pragma once

// The rows of one of the statistics screen's top lists (stations, artists): a few rows, replaced
// as a whole when the period or the figures change.

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class StatsRowsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The statistics make their lists.")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    struct Row {
        QString id;       // a station's identifier; empty for an artist
        QString name;
        QString value;    // the duration or the plays, written out
        double share = 0; // of the first row, 0 to 1
        double hue = 0;
        QStringList tags;
        bool canPlay = false;
        bool operator==(const Row &) const = default;
    };
    enum Role { IdRole = Qt::UserRole + 1, NameRole, ValueRole, ShareRole, HueRole, PositionRole, StationRole, CanPlayRole };

    explicit StatsRowsModel(QObject *parent = nullptr);

    [[nodiscard]] const QList<Row> &rows() const { return m_rows; }
    void setRows(const QList<Row> &rows);
    [[nodiscard]] int count() const { return int(m_rows.size()); }

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    QList<Row> m_rows;
};
