#pragma once

// A data file that holds a JSON array of records ("Schedule.json", "Recordings.json"), decoded
// entry by entry: one entry that does not decode is skipped and named, and never costs the others.
// A file with skipped entries is kept aside before it is next written, so nothing the user had is
// lost by writing back what could be read.

#include "VelumoraCore/DataFile.h"
#include "VelumoraCore/Expected.h"
#include "VelumoraCore/JsonError.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <utility>

template <typename T>
struct RecordList {
    QList<T> entries;
    // Why each skipped entry did not decode; its path starts with its index ("[3].start").
    QList<JsonError> skipped;

    // An array, decoded element by element; anything else is an error of the whole.
    template <typename Decode>
    [[nodiscard]] static Expected<RecordList, JsonError> fromJson(const QJsonValue &json, Decode &&decode)
    {
        if (!json.isArray())
            return Unexpected(JsonError{JsonError::Kind::wrongType, QString(), QStringLiteral("expected an array of records")});
        const QJsonArray array = json.toArray();
        RecordList list;
        list.entries.reserve(array.size());
        for (qsizetype i = 0; i < array.size(); ++i) {
            Expected<T, JsonError> entry = decode(array.at(i));
            if (entry)
                list.entries.append(std::move(*entry));
            else
                list.skipped.append(entry.error().inside(QStringLiteral("[%1]").arg(i)));
        }
        return list;
    }

    // The file's records: none for a missing or unreadable file (an unreadable one is kept aside
    // before the next write), and one log line for each entry skipped.
    template <typename Decode>
    [[nodiscard]] static QList<T> read(DataFile &file, Decode &&decode, const DataFile::LogHandler &log)
    {
        Expected<QJsonValue, DataFile::ReadFailure> json = file.readJson();
        if (!json)
            return {};
        Expected<RecordList, JsonError> list = fromJson(*json, std::forward<Decode>(decode));
        if (!list) {
            file.reject(list.error().message());
            return {};
        }
        for (const JsonError &error : list->skipped)
            if (log)
                log(QStringLiteral("Data file %1: an entry was skipped (%2)").arg(file.name(), error.message()));
        if (!list->skipped.isEmpty())
            file.reject(QStringLiteral("%1 of its entries could not be read").arg(list->skipped.size()));
        return std::move(list->entries);
    }

    template <typename Encode>
    [[nodiscard]] static QJsonArray toJson(const QList<T> &entries, Encode &&encode)
    {
        QJsonArray array;
        for (const T &entry : entries)
            array.append(encode(entry));
        return array;
    }
};
