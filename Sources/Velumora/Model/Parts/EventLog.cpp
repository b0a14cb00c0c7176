/*
 * Stamps each line with the local time and keeps the newest ones up to the limit. addLog extends a
 * copy and hands it to setLogLines, which stores it and announces the change. Clock and locale are
 * asked anew for each line, so a changed locale affects later stamps only.
 */
#include "Velumora/Model/Parts/EventLog.h"

namespace {

// The locale's short time format with the seconds, which a diagnostic line needs: "HH:mm" becomes
// "HH:mm:ss", "h:mm AP" becomes "h:mm:ss AP".
QString logTimeFormat(const QLocale &locale)
{
    QString format = locale.timeFormat(QLocale::ShortFormat);
    if (format.contains(u's'))
        return format;
    // In "h:mm AP" the minutes start at 2, so the seconds go in at 4, ahead of the AM/PM marker.
    const qsizetype minutes = format.lastIndexOf(QLatin1String("mm"));
    if (minutes < 0)
        return QStringLiteral("HH:mm:ss");
    format.insert(minutes + 2, QStringLiteral(":ss"));
    return format;
}

} // namespace

EventLog::EventLog(std::function<QDateTime()> now, std::function<QLocale()> locale, QObject *parent)
    : QObject(parent), m_now(std::move(now)), m_locale(std::move(locale))
{
}

void EventLog::setLogLines(const QStringList &value)
{
    if (m_logLines == value)
        return;
    m_logLines = value;
    Q_EMIT logLinesChanged();
}

void EventLog::addLog(const QString &line)
{
    const QLocale locale = m_locale();
    const QString stamp = locale.toString(m_now().toLocalTime().time(), logTimeFormat(locale));
    QStringList lines = m_logLines;
    lines.append(u'[' + stamp + QStringLiteral("] ") + line);
    // The oldest lines are at the front: 501 lines lose the first one.
    if (lines.size() > logLimit)
        lines.remove(0, lines.size() - logLimit);
    setLogLines(lines);
}

void EventLog::clearLog()
{
    m_logLines.clear();
    Q_EMIT logLinesChanged();
}
