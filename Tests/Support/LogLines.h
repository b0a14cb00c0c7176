#pragma once

// Event-log lines without the "[time] " stamp the log puts before each of them, so that tests
// compare what was logged and not when.

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <algorithm>

[[nodiscard]] inline QString unstamped(const QString &line)
{
    static const QRegularExpression stamp(QStringLiteral("^\\[[^\\]]*\\] "));
    return QString(line).remove(stamp);
}

[[nodiscard]] inline QStringList unstamped(const QStringList &lines)
{
    QStringList result;
    result.reserve(lines.size());
    std::transform(lines.begin(), lines.end(), std::back_inserter(result), [](const QString &line) { return unstamped(line); });
    return result;
}

// The lines logged after the first `from` ones, unstamped.
[[nodiscard]] inline QStringList unstampedSince(const QStringList &lines, qsizetype from)
{
    return unstamped(lines.mid(from));
}

// The unstamped lines that begin with `prefix`, in order.
[[nodiscard]] inline QStringList unstampedStartingWith(const QStringList &lines, const QString &prefix)
{
    QStringList result;
    for (const QString &line : lines)
        if (const QString text = unstamped(line); text.startsWith(prefix))
            result.append(text);
    return result;
}
