#pragma once

// One of the program's data files: read whole, replaced atomically, and never overwritten while it
// holds something this program could not read. Such a file (a newer program's format, a truncated
// disk, a file we may not open) is renamed to "<name>.unreadable-<UTC time>" before the first
// write, and one log line says where it went, so that nothing the user had is lost by starting
// afresh.
//
// The JSON of every data file has one form: indented, members sorted by key (QJsonObject keeps
// them sorted), dates written by the records themselves as ISO 8601 in UTC to the second.

#include "VelumoraCore/Expected.h"
#include "VelumoraCore/JsonError.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonValue>
#include <QFileDevice>
#include <QString>

#include <functional>
#include <optional>

class DataFile {
public:
    enum class ReadFailure {
        // No file of that name: a first start.
        missing,
        // The file exists but could not be read or decoded; it is kept aside before the next write.
        unreadable,
    };
    enum class WriteFailure {
        // The value is neither a JSON object nor an array.
        notEncoded,
        // The unreadable file could not be renamed: it stays as it is and nothing is written.
        notKeptAside,
        // The folder or the file could not be written; the previous file stays whole.
        notWritten,
    };
    // English lines for the event log.
    using LogHandler = std::function<void(const QString &line)>;

    explicit DataFile(QString path, LogHandler log = {});

    [[nodiscard]] const QString &path() const { return m_path; }
    // The last component of the path ("Library.json").
    [[nodiscard]] QString name() const;

    // The whole file. A file that exists but cannot be opened or read is rejected.
    [[nodiscard]] Expected<QByteArray, ReadFailure> read();
    // The file as a JSON object or array; text that is not such JSON is rejected.
    [[nodiscard]] Expected<QJsonValue, ReadFailure> readJson();
    // The caller could not use what it read (a record that does not decode, a newer version): the
    // file is kept aside before the next write. The first reason given is the one logged.
    void reject(const QString &reason);
    [[nodiscard]] bool isRejected() const { return m_rejection.has_value(); }

    // Creates the missing folders, keeps a rejected file aside, then replaces the file atomically.
    Expected<void, WriteFailure> write(const QByteArray &bytes);
    // write() of the value in the shared encoding.
    Expected<void, WriteFailure> writeJson(const QJsonValue &value);

    // The shared encoding of an object or array; none for any other value.
    [[nodiscard]] static std::optional<QByteArray> encoded(const QJsonValue &value);
    // A JSON object or array; anything else is a syntax error.
    [[nodiscard]] static Expected<QJsonValue, JsonError> decoded(const QByteArray &bytes);
    // "Library.json.unreadable-20261226T154500Z" for a file kept aside at that moment.
    [[nodiscard]] static QString keptAsideName(const QString &name, const QDateTime &moment);
    // Makes the folder (its missing parents as usual) open to this user alone, and closes one
    // that others could enter. False when it is no folder afterwards.
    static bool makePrivateFolder(const QString &folder);
    // Read and write for this user only, as every data file is written.
    static constexpr QFileDevice::Permissions privateFile =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;

private:
    // Renames the rejected file to a free kept-aside name; true when nothing of it is in the way any more.
    bool keepAside();
    void log(const QString &line) const;

    QString m_path;
    LogHandler m_log;
    // Why the file on disk could not be used; set until it has been kept aside.
    std::optional<QString> m_rejection;
    // A failed rename is logged once, not on every write that it refuses.
    bool m_keepAsideFailureLogged = false;
};
