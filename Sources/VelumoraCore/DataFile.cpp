/*
 * Reads and replaces one file while protecting content that could not be used. A failed read or
 * decode, or the caller's own reject(), leaves a reason in m_rejection; the next write() then has
 * keepAside() rename the old file and goes on only if that succeeds. New bytes go to a temporary
 * file that takes the real name on commit. The rejection lives in the object and not on disk, so
 * reading and writing must go through the same DataFile.
 */
#include "VelumoraCore/DataFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSaveFile>

#include <utility>

namespace {

// Renames within one second get a counter after the time rather than replacing each other.
constexpr int maximumKeptAsideNames = 100;

// exists() follows a symbolic link and is false when its target is gone; the link still takes up
// the name, hence the second test.
bool occupied(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

DataFile::DataFile(QString path, LogHandler log) : m_path(std::move(path)), m_log(std::move(log)) {}

QString DataFile::name() const
{
    return QFileInfo(m_path).fileName();
}

Expected<QByteArray, DataFile::ReadFailure> DataFile::read()
{
    const QFileInfo info(m_path);
    // A missing file is not rejected, so the first write goes ahead without keepAside().
    if (!info.exists())
        return Unexpected(ReadFailure::missing);
    if (info.isDir()) {
        reject(QStringLiteral("a folder is in its place"));
        return Unexpected(ReadFailure::unreadable);
    }
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        reject(file.errorString());
        return Unexpected(ReadFailure::unreadable);
    }
    QByteArray bytes = file.readAll();
    // readAll() returns what it got before an error, so only error() tells a file cut short from a
    // whole one.
    if (file.error() != QFileDevice::NoError) {
        reject(file.errorString());
        return Unexpected(ReadFailure::unreadable);
    }
    return bytes;
}

Expected<QJsonValue, DataFile::ReadFailure> DataFile::readJson()
{
    auto bytes = read();
    // read() has already rejected the file where that was due; a missing one stays missing.
    if (!bytes)
        return Unexpected(bytes.error());
    auto json = decoded(*bytes);
    if (!json) {
        reject(json.error().message());
        return Unexpected(ReadFailure::unreadable);
    }
    return std::move(json).value();
}

void DataFile::reject(const QString &reason)
{
    if (!m_rejection)
        m_rejection = reason;
}

Expected<void, DataFile::WriteFailure> DataFile::write(const QByteArray &bytes)
{
    if (m_rejection && !keepAside())
        return Unexpected(WriteFailure::notKeptAside);
    // A folder that cannot be made shows as a failed write below.
    (void)QDir().mkpath(QFileInfo(m_path).absolutePath());
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return Unexpected(WriteFailure::notWritten);
    // What the program keeps is the listener's own: no other user of the machine reads it, also
    // where an older file was open to them. A file system without modes still gets the file.
    (void)file.setPermissions(privateFile);
    // A short count, as on a full disk, is a failure like any other.
    if (file.write(bytes) != bytes.size()) {
        // The temporary file goes with the object; the previous file stays.
        file.cancelWriting();
        return Unexpected(WriteFailure::notWritten);
    }
    // Only here does the new file take the place of the old one; until then a reader of the path
    // sees the previous content.
    if (!file.commit())
        return Unexpected(WriteFailure::notWritten);
    return {};
}

Expected<void, DataFile::WriteFailure> DataFile::writeJson(const QJsonValue &value)
{
    // Encoded before write() is called, so a value with no encoding, such as a plain string,
    // touches nothing on disk and leaves a rejection pending.
    const std::optional<QByteArray> bytes = encoded(value);
    if (!bytes)
        return Unexpected(WriteFailure::notEncoded);
    return write(*bytes);
}

std::optional<QByteArray> DataFile::encoded(const QJsonValue &value)
{
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Indented);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Indented);
    return std::nullopt;
}

Expected<QJsonValue, JsonError> DataFile::decoded(const QByteArray &bytes)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return Unexpected(JsonError::fromParseError(parseError));
    if (document.isObject())
        return QJsonValue(document.object());
    if (document.isArray())
        return QJsonValue(document.array());
    return Unexpected(JsonError{JsonError::Kind::syntax, QString(), QStringLiteral("not a JSON object or array")});
}

QString DataFile::keptAsideName(const QString &name, const QDateTime &moment)
{
    // The quoted Z is plain text and converts nothing, so toUTC() has to come first: 17:45:00 two
    // hours ahead of UTC becomes T154500Z.
    return name + QStringLiteral(".unreadable-") + moment.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
}

bool DataFile::keepAside()
{
    if (!occupied(m_path)) {
        // Removed since it was read: nothing is in the way of the new file.
        m_rejection.reset();
        return true;
    }
    const QDir folder = QFileInfo(m_path).absoluteDir();
    const QString base = keptAsideName(name(), QDateTime::currentDateTimeUtc());
    QString failure;
    // The first try uses the bare name, the next ones end in "-2", "-3" and so on up to "-100",
    // all with the same time. Only a taken name leads to another try; a rename that fails ends the
    // loop with its error.
    for (int attempt = 1; attempt <= maximumKeptAsideNames; ++attempt) {
        const QString keptName = attempt == 1 ? base : base + u'-' + QString::number(attempt);
        if (occupied(folder.filePath(keptName)))
            continue;
        // Never replaces a file of the new name.
        QFile file(m_path);
        // QFile::rename() refuses an existing target, which also covers a file that appeared after
        // the test above.
        if (file.rename(folder.filePath(keptName))) {
            // Logged before the reset, because the line quotes the reason that the reset clears.
            log(QStringLiteral("Data file %1 could not be read (%2); it was kept as %3 and a new one is written")
                    .arg(name(), *m_rejection, keptName));
            m_rejection.reset();
            return true;
        }
        failure = file.errorString();
        break;
    }
    // Without an error from a rename, the loop ran out of names.
    if (failure.isEmpty())
        failure = QStringLiteral("no free name");
    if (!m_keepAsideFailureLogged) {
        log(QStringLiteral("Data file %1 could not be read (%2) nor kept aside (%3); it is left as it is and not written")
                .arg(name(), *m_rejection, failure));
        m_keepAsideFailureLogged = true;
    }
    // The rejection stays set, so the next write tries the rename again.
    return false;
}

void DataFile::log(const QString &line) const
{
    if (m_log)
        m_log(line);
}

bool DataFile::makePrivateFolder(const QString &folder)
{
    constexpr QFileDevice::Permissions userOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                  | QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
    constexpr QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                                | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    const QString path = QFileInfo(folder).absoluteFilePath();
    // Missing parents get the usual rights. The folder itself is created with the user's rights
    // alone, so there is no moment at which others could enter it.
    if (!QFileInfo(path).isDir()) {
        (void)QDir().mkpath(QFileInfo(path).absolutePath());
        (void)QDir().mkdir(path, userOnly);
    }
    // Looks at the disk again instead of trusting the calls above, so a folder that something else
    // made in the meantime counts too.
    const QFileInfo made(path);
    if (!made.isDir())
        return false;
    if (made.permissions() & others)
        (void)QFile::setPermissions(path, userOnly);
    return true;
}
