#pragma once

// The event log: English diagnostic lines, each stamped with the local time, the newest last,
// at most logLimit of them.

#include <QDateTime>
#include <QLocale>
#include <QObject>
#include <QQmlEngine>
#include <QStringList>

#include <functional>

class EventLog final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The model makes its parts.")

    Q_PROPERTY(QStringList logLines READ logLines WRITE setLogLines NOTIFY logLinesChanged)

public:
    // The event log keeps this many lines, the newest.
    static constexpr qsizetype logLimit = 500;

    EventLog(std::function<QDateTime()> now, std::function<QLocale()> locale, QObject *parent = nullptr);

    [[nodiscard]] const QStringList &logLines() const { return m_logLines; }
    void setLogLines(const QStringList &value);

    // One line of the event log.
    void addLog(const QString &line);
    Q_INVOKABLE void clearLog();

Q_SIGNALS:
    void logLinesChanged();

private:
    std::function<QDateTime()> m_now;
    std::function<QLocale()> m_locale;
    QStringList m_logLines;
};
