#pragma once

// The recordings page's list of finished files, newest day first and the newest recording first
// within a day, each row with its day's title for the list's sections; with the page's subtitle
// and the actions of a row (open, show in the file manager, move to the trash) and of the page's
// header (open the folder, a new scheduled recording). Rows are announced as they go, move and
// come, so that the list keeps its place.
//
//     RecordingsModel { id: files; model: root.model }
//     ListView { model: files; section.property: "dayTitle"; delegate: RecordingRow { … } }

#include "Velumora/Model/ViewModels/FollowedModel.h"
#include "Velumora/Model/ViewModels/KeyedRows.h"
#include "VelumoraCore/Recording/RecordedTrack.h"

#include <QAbstractListModel>
#include <QList>
#include <QLocale>
#include <QString>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

class AppModel;
struct Station;

class RecordingsModel : public QAbstractListModel {
    Q_OBJECT
    Q_MOC_INCLUDE("Velumora/Model/AppModel.h")
    QML_ELEMENT

    Q_PROPERTY(AppModel *model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(int count READ count NOTIFY rowsChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY rowsChanged)

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        TitleRole,
        SecondLineRole,
        TimeRole,
        DurationRole,
        SizeRole,
        BadgeRole,
        ScheduledRole,
        StationRole,
        DayTitleRole,
    };

    explicit RecordingsModel(QObject *parent = nullptr);

    [[nodiscard]] AppModel *model() const { return m_model; }
    void setModel(AppModel *model);
    [[nodiscard]] int count() const { return int(m_rows.size()); }
    [[nodiscard]] QString subtitle() const { return m_subtitle; }

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    // The rows' recording identifiers in order, for tests.
    [[nodiscard]] QList<QUuid> shownIDs() const;
    // The station a recording names: the one the model knows, else a bare one from the record.
    [[nodiscard]] static Station stationOf(const RecordedTrack &track, const AppModel *model);

    // A row's actions, by the recording's identifier as text.
    Q_INVOKABLE void open(const QString &id) const;
    Q_INVOKABLE void reveal(const QString &id) const;
    Q_INVOKABLE void moveToTrash(const QString &id) const;
    // The header's.
    Q_INVOKABLE void openFolder() const;
    Q_INVOKABLE void newSchedule() const;
    // The page came into view.
    Q_INVOKABLE void forgetMissing() const;

Q_SIGNALS:
    void modelChanged();
    void rowsChanged();

private:
    struct Row {
        RecordedTrack track;
        QString dayTitle;
        QString time;
        bool operator==(const Row &) const = default;
    };

    void refresh();
    [[nodiscard]] KeyedRows::Announcer announcer();

    FollowedModel m_model;
    QList<Row> m_rows;
    QString m_subtitle;
    QLocale m_locale;
};
