#include "Velumora/Model/ViewModels/EventLogModel.h"

#include "Velumora/Model/AppModel.h"
#include "Velumora/Model/Parts/EventLog.h"
#include "Velumora/Model/Parts/Player.h"
#include <QClipboard>
#include <QGuiApplication>
#include <QRegularExpression>

EventLogModel::EventLogModel(QObject *parent) : QAbstractListModel(parent) {}

void EventLogModel::setModel(AppModel *model)
{
    if (!m_model.follow(model))
        return;
    m_model.connect({&EventLog::logLinesChanged}, this, &EventLogModel::follow);
    m_model.connect({&Player::streamInfoChanged}, this, &EventLogModel::streamSummaryChanged);
    Q_EMIT modelChanged();
    follow();
    Q_EMIT streamSummaryChanged();
}

void EventLogModel::follow()
{
    const QStringList lines = m_model ? m_model->eventLog()->logLines() : QStringList();
    const qsizetype before = m_lines.size();
    if (lines.size() > before && lines.mid(0, before) == m_lines) {
        // Lines added at the end.
        beginInsertRows({}, int(before), int(lines.size() - 1));
        m_lines = lines;
        endInsertRows();
    } else if (lines.size() == before && before > 0) {
        // A full log: the rows keep their places and show the shifted lines.
        m_lines = lines;
        Q_EMIT dataChanged(index(0), index(int(before - 1)));
        return;
    } else if (lines.size() != before || lines != m_lines) {
        beginResetModel();
        m_lines = lines;
        endResetModel();
    } else {
        return;
    }
    Q_EMIT countChanged();
}

QString EventLogModel::streamSummary() const
{
    if (!m_model || !m_model->player()->streamInfo())
        return {};
    return summary(*m_model->player()->streamInfo());
}

int EventLogModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_lines.size());
}

QVariant EventLogModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const QString &line = m_lines.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case TextRole:
        return withoutCredentials(line);
    case ProblemRole:
        return isProblem(line);
    default:
        return {};
    }
}

QHash<int, QByteArray> EventLogModel::roleNames() const
{
    return {{TextRole, QByteArrayLiteral("text")}, {ProblemRole, QByteArrayLiteral("problem")}};
}

QString EventLogModel::allText() const
{
    QStringList shown;
    shown.reserve(m_lines.size());
    for (const QString &line : m_lines)
        shown << withoutCredentials(line);
    return shown.join(u'\n');
}

void EventLogModel::copyAll() const
{
    if (QClipboard *clipboard = QGuiApplication::clipboard()) {
        clipboard->clear();
        clipboard->setText(allText());
    }
}

bool EventLogModel::isProblem(const QString &line)
{
    for (const char *mark : {"Failed", "failed", "no mirror", "ran dry"}) {
        if (line.contains(QLatin1String(mark), Qt::CaseSensitive))
            return true;
    }
    return false;
}

QString EventLogModel::withoutCredentials(const QString &line)
{
    // scheme://user:password@host → scheme://host; the authority ends at the first "/", "?",
    // "#" or blank.
    static const QRegularExpression userInfo(QStringLiteral(R"(([A-Za-z][A-Za-z0-9+.\-]*://)[^\s/?#@]*@)"));
    if (!line.contains(u'@'))
        return line;
    QString shown = line;
    shown.replace(userInfo, QStringLiteral("\\1"));
    return shown;
}

QString EventLogModel::summary(const PlaybackEngine::StreamInfo &info)
{
    PlaybackEngine::StreamInfo shown = info;
    shown.url.setUserInfo(QString());
    return shown.summary();
}
