/*
 * Packs a library and the bytes of its pictures into one JSON document and reads it back. decode()
 * checks the size, the JSON syntax, the members and the format marker in that order, and filters
 * picture names and web addresses only once all have passed. The constructor, decode() and the
 * functions that work out picture files share isArtworkName() as the one rule for names.
 */
#include "VelumoraCore/LibraryExchange/LibraryBackup.h"

#include "VelumoraCore/JsonObjectReader.h"
#include "VelumoraCore/LibraryExchange/WebAddress.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace {

// The name is the key here. The hash is taken by value, so the caller's own copy keeps its
// entries.
QHash<QString, QByteArray> plainNamesOnly(QHash<QString, QByteArray> artwork)
{
    artwork.removeIf([](const auto &entry) { return !LibraryBackup::isArtworkName(entry.key()); });
    return artwork;
}

} // namespace

LibraryBackup::LibraryBackup(Library library, QHash<QString, QByteArray> artwork, QDateTime created)
    : created(std::move(created)), library(std::move(library)), artwork(plainNamesOnly(std::move(artwork)))
{
}

QByteArray LibraryBackup::encoded() const
{
    QJsonObject pictures;
    // JSON has no binary type, so the bytes travel as Base64, which is plain ASCII and passes
    // through Latin-1 unchanged.
    for (auto it = artwork.cbegin(); it != artwork.cend(); ++it)
        pictures.insert(it.key(), QString::fromLatin1(it.value().toBase64()));
    const QJsonObject json{
        {QLatin1String("format"), format},
        {QLatin1String("version"), version},
        {QLatin1String("created"), Library::dateText(created)},
        {QLatin1String("library"), library.toJson()},
        {QLatin1String("artwork"), pictures},
    };
    return QJsonDocument(json).toJson(QJsonDocument::Indented);
}

Expected<LibraryBackup, LibraryBackup::DecodeError> LibraryBackup::decode(const QByteArray &bytes)
{
    // Comes before parsing, so that an oversized input costs no further work; exactly maximumSize
    // bytes are still accepted.
    if (bytes.size() > maximumSize)
        return Unexpected(DecodeError(Failure::tooLarge));
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return Unexpected(DecodeError(JsonError::fromParseError(parseError)));

    // A document whose top level is an array goes to the reader as such, which fails at once and
    // so gives the usual kind of error.
    JsonObjectReader reader(document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array()));
    LibraryBackup backup;
    backup.format = reader.requiredString("format");
    if (const std::optional<qint64> version = reader.optionalInteger("version"))
        backup.version = *version;
    else if (reader.ok())
        reader.fail("version", JsonError::Kind::missingKey, QStringLiteral("required number is missing"));
    const QString createdText = reader.requiredString("created");
    if (reader.ok()) {
        if (const std::optional<QDateTime> created = Library::parseDate(createdText))
            backup.created = *created;
        else
            reader.fail("created", JsonError::Kind::invalidValue, QStringLiteral("not an ISO 8601 date"));
    }
    if (const std::optional<QJsonObject> library = reader.objectMember("library", true)) {
        auto decoded = Library::fromJson(*library);
        if (decoded)
            backup.library = std::move(decoded).value();
        else
            reader.failInside(QStringLiteral("library"), decoded.error());
    }
    if (const std::optional<QJsonObject> pictures = reader.objectMember("artwork", true)) {
        for (auto it = pictures->constBegin(); it != pictures->constEnd(); ++it) {
            const QString where = QStringLiteral("artwork.") + it.key();
            if (!it.value().isString()) {
                reader.failInside(where, {JsonError::Kind::wrongType, QString(), QStringLiteral("expected Base64 text")});
                break;
            }
            // With this option a stray character refuses the picture; by default Qt would skip it
            // and return altered bytes.
            const auto decoded = QByteArray::fromBase64Encoding(it.value().toString().toLatin1(),
                                                                QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded) {
                reader.failInside(where, {JsonError::Kind::invalidValue, QString(), QStringLiteral("not Base64")});
                break;
            }
            backup.artwork.insert(it.key(), *decoded);
        }
    }
    if (!reader.ok())
        return Unexpected(DecodeError(reader.error()));
    // Checked after the members: a JSON object that lacks them gets the reader's error, and only a
    // well-formed one with another marker counts as not a backup.
    if (backup.format != QLatin1String(formatMarker))
        return Unexpected(DecodeError(Failure::notABackup));

    // Names from a file name files on restore: anything but a plain picture name is dropped.
    backup.artwork = plainNamesOnly(std::move(backup.artwork));
    // In the library's own hash the key is a station identifier and the file name is the value, so
    // here the value is tested.
    backup.library.artwork.removeIf([](const auto &entry) { return !isArtworkName(entry.value()); });
    // Homepages are opened and logos fetched: a restored record keeps only web addresses.
    for (Station &station : backup.library.stations) {
        station.homepage = WebAddress::webOnly(station.homepage);
        station.logo = WebAddress::webOnly(station.logo);
    }
    return backup;
}

bool LibraryBackup::isArtworkName(const QString &name)
{
    // Up to 124 characters and the four of ".png" make 128 at most. No slash or backslash is
    // allowed, so a name cannot lead to another folder, and \z refuses a trailing line break that
    // $ would let through.
    static const QRegularExpression form(QStringLiteral(R"(\A[A-Za-z0-9._-]{1,124}\.[pP][nN][gG]\z)"));
    return form.match(name).hasMatch();
}

QStringList LibraryBackup::artworkNames(const Library &library)
{
    // A picture shared by two stations is listed once; the sorting below gives a fixed order,
    // which the set lacks.
    QSet<QString> names;
    for (const QString &name : library.artwork)
        if (isArtworkName(name))
            names.insert(name);
    QStringList sorted(names.cbegin(), names.cend());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

std::optional<QString> LibraryBackup::artworkPath(const QString &artworkFolder, const QString &name)
{
    if (!isArtworkName(name))
        return std::nullopt;
    // Only joins the two; whether the file exists is not checked.
    return QDir(artworkFolder).filePath(name);
}
