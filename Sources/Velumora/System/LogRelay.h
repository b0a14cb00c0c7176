#pragma once

// Passes the desktop services' log lines to the event log, which exists only once the model is
// made: lines that come before are kept and handed over when the log is set.

#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

class LogRelay {
public:
    void setLog(std::function<void(const QString &line)> log)
    {
        m_log = std::move(log);
        if (!m_log)
            return;
        const QStringList waiting = std::exchange(m_waiting, {});
        for (const QString &line : waiting)
            m_log(line);
    }

    void operator()(const QString &line)
    {
        if (m_log)
            m_log(line);
        else if (m_waiting.size() < maxWaiting)
            m_waiting.append(line);
    }

private:
    static constexpr qsizetype maxWaiting = 50;
    std::function<void(const QString &line)> m_log;
    QStringList m_waiting;
};
