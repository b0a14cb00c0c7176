#pragma once

// The recordings page's schedule: one row per entry in the schedule's order, with its station, its
// summary, whether it is enabled and whether it records now; and the rows' actions (the switch,
// editing in the schedule editor, removal).

#include "Velumora/Model/ViewModels/FollowedModel.h"
#include "Velumora/Model/ViewModels/KeyedRows.h"
#include "VelumoraCore/Recording/ScheduledRecording.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

class AppModel;

class ScheduleRowsModel : public QAbstractListModel {
    Q_OBJECT
    Q_MOC_INCLUDE("Velumora/Model/AppModel.h")
    QML_ELEMENT

    Q_PROPERTY(AppModel *model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(int count READ count NOTIFY rowsChanged)

public:
    enum Role { IdRole = Qt::UserRole + 1, StationRole, NameRole, SummaryRole, EnabledRole, RecordingRole };

    explicit ScheduleRowsModel(QObject *parent = nullptr);

    [[nodiscard]] AppModel *model() const { return m_model; }
    void setModel(AppModel *model);
    [[nodiscard]] int count() const { return int(m_rows.size()); }

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    // By the entry's identifier as text.
    Q_INVOKABLE void setEnabled(const QString &id, bool enabled) const;
    Q_INVOKABLE void edit(const QString &id) const;
    Q_INVOKABLE void remove(const QString &id) const;

Q_SIGNALS:
    void modelChanged();
    void rowsChanged();

private:
    struct Row {
        ScheduledRecording entry;
        QString summary;
        bool recording = false;
        bool operator==(const Row &) const = default;
    };

    void refresh();
    [[nodiscard]] KeyedRows::Announcer announcer();

    FollowedModel m_model;
    QList<Row> m_rows;
};
