#pragma once

// What records at this moment, as the recordings page lists it: the listener's recording (or the
// song being saved) of the current station first, then the scheduled runs by their planned start.
// Each row has its station, a detail line, its start (none while only a song is saved, so no
// timer shows) and whether it can be stopped: saving a song cannot, so its row has no stop button.

#include "Velumora/Model/ViewModels/FollowedModel.h"
#include "Velumora/Model/ViewModels/KeyedRows.h"
#include "VelumoraCore/Station.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

class AppModel;

class ActiveRecordingsModel : public QAbstractListModel {
    Q_OBJECT
    Q_MOC_INCLUDE("Velumora/Model/AppModel.h")
    QML_ELEMENT

    Q_PROPERTY(AppModel *model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(int count READ count NOTIFY rowsChanged)

public:
    enum Role { KeyRole = Qt::UserRole + 1, StationRole, NameRole, DetailRole, StartedRole, CanStopRole };

    // The key of the listener's own recording; a scheduled run's is its entry's identifier.
    static constexpr char mainKey[] = "main";

    explicit ActiveRecordingsModel(QObject *parent = nullptr);

    [[nodiscard]] AppModel *model() const { return m_model; }
    void setModel(AppModel *model);
    [[nodiscard]] int count() const { return int(m_rows.size()); }

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    // The rows' keys in order, for tests.
    [[nodiscard]] QStringList keys() const;

    // Stops the row's recording: the listener's through the player's record toggle (only while it
    // records, never a song being saved), a scheduled run by disabling its entry.
    Q_INVOKABLE void stop(const QString &key) const;
    // The time since a start given in milliseconds of the epoch, as the row's timer reads it.
    Q_INVOKABLE static QString elapsed(double startedMs, double nowMs);
    // The model's clock, in milliseconds of the epoch, which the rows' timers read.
    Q_INVOKABLE double nowMs() const;

Q_SIGNALS:
    void modelChanged();
    void rowsChanged();

private:
    struct Row {
        QString key;
        Station station;
        QString detail;
        std::optional<QDateTime> started;
        bool canStop = false;
        bool operator==(const Row &) const = default;
    };

    void refresh();
    [[nodiscard]] KeyedRows::Announcer announcer();

    FollowedModel m_model;
    QList<Row> m_rows;
};
