#pragma once

// A directory reply that is a list of records, decoded one record at a time: a record that does
// not decode is skipped and counted, so one bad entry never costs the rest of its page.

#include "VelumoraCore/Expected.h"
#include "VelumoraCore/JsonError.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QList>

namespace RadioBrowser {

template <typename Record>
struct DecodedList {
    QList<Record> records;
    // Entries of the reply, the skipped ones included.
    qsizetype received = 0;
    qsizetype skipped = 0;
};

// Fails only when the reply is not JSON or not an array.
template <typename Record>
[[nodiscard]] Expected<DecodedList<Record>, JsonError> decodeList(const QByteArray &body)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        return Unexpected(JsonError::fromParseError(error));
    if (!document.isArray())
        return Unexpected(JsonError{JsonError::Kind::wrongType, QString(), QStringLiteral("expected an array")});
    const QJsonArray entries = document.array();
    DecodedList<Record> list;
    list.received = entries.size();
    for (const QJsonValue &entry : entries) {
        auto record = Record::fromJson(entry);
        if (record)
            list.records.append(std::move(*record));
        else
            ++list.skipped;
    }
    return list;
}

} // namespace RadioBrowser
