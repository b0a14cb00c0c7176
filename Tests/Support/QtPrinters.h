/*
 * Overloads of PrintTo that GoogleTest finds by argument type, so a failed comparison prints these
 * Qt values as text rather than as raw bytes.
 */
#pragma once

// Readable GoogleTest output for Qt values.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <ostream>

inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QByteArray &bytes, std::ostream *out)
{
    *out << "QByteArray(\"" << bytes.toStdString() << "\")";
}

inline void PrintTo(const QStringList &list, std::ostream *out)
{
    *out << '[';
    // The separator goes before each element but the first: ["a", "b"], or [] when empty.
    for (qsizetype i = 0; i < list.size(); ++i)
        *out << (i ? ", " : "") << '"' << list[i].toStdString() << '"';
    *out << ']';
}

inline void PrintTo(const QUrl &url, std::ostream *out)
{
    *out << "QUrl(" << url.toString().toStdString() << ")";
}
