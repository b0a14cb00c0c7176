#pragma once

// The event log's lines for the event-log window, one row per line, oldest first, with whether
// a line reports a problem. Rows are their positions: a line that arrives is an inserted last
// row, and once the log is full (its oldest line dropped for each new one) the rows stay and
// their texts shift. Addresses in the lines and in the stream summary are shown without a user
// name or password.
//
//     EventLogModel { id: log; model: root.model }
//     ListView { model: log; delegate: Label { text: model.text; color: model.problem ? … } }

#include "Velumora/Model/Ports/PlaybackEngine.h"
#include "Velumora/Model/ViewModels/FollowedModel.h"

#include <QAbstractListModel>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class AppModel;

class EventLogModel : public QAbstractListModel {
    Q_OBJECT
    Q_MOC_INCLUDE("Velumora/Model/AppModel.h")
    QML_ELEMENT

    Q_PROPERTY(AppModel *model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // The connected stream's facts in one line; empty without a stream.
    Q_PROPERTY(QString streamSummary READ streamSummary NOTIFY streamSummaryChanged)

public:
    enum Role { TextRole = Qt::UserRole + 1, ProblemRole };

    explicit EventLogModel(QObject *parent = nullptr);

    [[nodiscard]] AppModel *model() const { return m_model; }
    void setModel(AppModel *model);
    [[nodiscard]] int count() const { return int(m_lines.size()); }
    [[nodiscard]] QString streamSummary() const;

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    // Every line, oldest first, joined by line feeds with none after the last.
    [[nodiscard]] Q_INVOKABLE QString allText() const;
    // Puts allText on the clipboard as plain text, replacing what it held.
    Q_INVOKABLE void copyAll() const;

    // A line that reports a problem: it holds "Failed", "failed", "no mirror" or "ran dry".
    [[nodiscard]] static bool isProblem(const QString &line);
    // The line with the user name and password taken out of every address in it.
    [[nodiscard]] static QString withoutCredentials(const QString &line);
    // The summary of a stream, its address without user name and password.
    [[nodiscard]] static QString summary(const PlaybackEngine::StreamInfo &info);

Q_SIGNALS:
    void modelChanged();
    void countChanged();
    void streamSummaryChanged();

private:
    void follow();

    FollowedModel m_model;
    QStringList m_lines;
};
