/*
 * Builds library backups, encodes them to JSON, decodes them again and checks what survives, what
 * is dropped and what makes the whole restore fail. The sample library serves the tests that start
 * from a real backup. The hand-built valid document serves those that need input the encoder would
 * not write, with one part changed at a time. Decoding ends in a backup, a JSON error with a path,
 * or a plain failure code, and the tests tell these three apart. The list of crafted picture names
 * is shared by the name check, the making, the restoring and the path building, so all four must
 * refuse the same names.
 */
#include "Support/LibraryTrees.h"
#include "Support/QtPrinters.h"
#include "VelumoraCore/LibraryExchange/LibraryBackup.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <optional>

namespace {

// The buffer starts uninitialized because the loop overwrites each byte. The global generator
// gives other contents on every run, so a failure cannot be replayed with the same bytes.
QByteArray randomBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &byte : bytes)
        byte = static_cast<char>(QRandomGenerator::global()->bounded(256));
    return bytes;
}

// Covers the shapes a round trip could lose: a folder inside a folder, an empty folder, non-ASCII
// text, two streams with different schemes, and one picture shared by two stations.
Library sampleLibrary()
{
    Library library = LibraryTrees::library(QStringLiteral("cat:one Rock( own:a Empty( ) ) own:b"));
    Station own;
    own.id = QStringLiteral("own:a");
    own.name = QStringLiteral("Своє радіо");
    own.streams = {QUrl(QStringLiteral("http://own.example.com/a")), QUrl(QStringLiteral("icy://mirror.example.com:8000/a"))};
    own.tags = {QStringLiteral("rock")};
    library.stations.insert(own.id, own);
    // The same object is changed and inserted again, so own:b also carries the streams and the tag
    // set for own:a.
    own.id = QStringLiteral("own:b");
    own.name = QStringLiteral("B");
    library.stations.insert(own.id, own);
    library.artwork = {{"own:a", "3f2a9c1e-0b7d-4e1a-9f00-123456789abc.png"}, {"cat:one", "shared.png"}, {"own:b", "shared.png"}};
    return library;
}

// The smallest document that decodes. Failing cases alter one member of it, so the reported error
// can only come from that member. The picture data YWJj is Base64 for the three bytes "abc".
QJsonObject validDocument()
{
    return QJsonObject{
        {"format", "velumora-library-backup"},
        {"version", 1},
        {"created", "2024-05-01T10:00:00Z"},
        {"library", LibraryTrees::library(QStringLiteral("a")).toJson()},
        {"artwork", QJsonObject{{"a.png", "YWJj"}}},
    };
}

QByteArray bytesOf(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

TEST(LibraryBackup, RoundTripRestoresTheLibraryAndItsArtworkByteForByte)
{
    const Library library = sampleLibrary();
    // The sizes cover each Base64 ending: 1 byte needs two padding signs, 2 bytes need one, 70001
    // leaves a remainder of 2 after division by 3, and the empty picture encodes to an empty
    // string. The library refers to neither one.png nor two.png, yet both must come back: pictures
    // are not filtered by use.
    const QHash<QString, QByteArray> artwork{
        {"3f2a9c1e-0b7d-4e1a-9f00-123456789abc.png", randomBytes(70001)},
        {"shared.png", QByteArray()},
        {"one.png", randomBytes(1)},
        {"two.png", randomBytes(2)},
    };
    // The 750 milliseconds tell cutting from rounding: the decoded time must be 10:00:00, where
    // rounding would give 10:00:01.
    const QDateTime created = QDateTime(QDate(2024, 5, 1), QTime(10, 0, 0, 750), Qt::UTC);
    const LibraryBackup backup(library, artwork, created);
    EXPECT_EQ(backup.format, QStringLiteral("velumora-library-backup"));
    EXPECT_EQ(backup.version, 1);

    auto decoded = LibraryBackup::decode(backup.encoded());
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->library, library);
    EXPECT_EQ(decoded->artwork, artwork);
    EXPECT_EQ(decoded->version, 1);
    // To the whole second.
    EXPECT_EQ(decoded->created, QDateTime(QDate(2024, 5, 1), QTime(10, 0, 0), Qt::UTC));
}

TEST(LibraryBackup, EncodedFileHasSortedMembersAndWholeSecondDates)
{
    // The sample library names pictures but no picture data is passed, so a backup must also be
    // possible when the files behind the names are not at hand.
    const LibraryBackup backup(sampleLibrary(), {}, QDateTime::currentDateTimeUtc());
    const QByteArray text = backup.encoded();
    ASSERT_TRUE(text.startsWith("{"));
    // Member order is checked on the raw text. Skipping the brace and the white space after it
    // must lead straight to "artwork", the first name in the alphabet.
    EXPECT_TRUE(text.mid(1).trimmed().startsWith("\"artwork\": {")) << text.left(40).toStdString();
    // Works from the end in the same way: trim the final line break, cut the closing brace, trim
    // again, and "version" must be the last member.
    EXPECT_TRUE(text.trimmed().chopped(1).trimmed().endsWith("\"version\": 1")) << text.right(40).toStdString();
    const QJsonObject json = QJsonDocument::fromJson(text).object();
    // QJsonObject returns its keys sorted whatever the file's order was, so this proves which
    // members exist, while the two text checks above prove their order.
    EXPECT_EQ(json.keys(), (QStringList{"artwork", "created", "format", "library", "version"}));
    // The member is written even with no pictures, because decoding treats an absent "artwork" as
    // an error.
    EXPECT_EQ(json.value("artwork").toObject(), QJsonObject());
    // The \A and \z anchors match the whole string; a $ would also accept a line break after the
    // Z. The current time normally has milliseconds, and none may reach the text.
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(\A\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ\z)"))
                    .match(json.value("created").toString()).hasMatch())
        << json.value("created").toString().toStdString();

    auto decoded = LibraryBackup::decode(text);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_TRUE(decoded->artwork.isEmpty());
}

// The version is reported to the caller and not judged here, so 7 decodes like 1. A zone offset is
// converted: 12:30 at +02:00 is 10:30 UTC.
TEST(LibraryBackup, DecodeAcceptsAnyVersionAndZoneOffsets)
{
    QJsonObject document = validDocument();
    document["version"] = 7;
    document["created"] = "2024-05-01T12:30:00+02:00";
    auto decoded = LibraryBackup::decode(bytesOf(document));
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->version, 7);
    EXPECT_EQ(decoded->created, QDateTime(QDate(2024, 5, 1), QTime(10, 30, 0), Qt::UTC));
    EXPECT_EQ(decoded->artwork.value("a.png"), QByteArray("abc"));
}

TEST(LibraryBackup, DecodeFailsWithTheReadersErrorOrNotABackup)
{
    using Kind = JsonError::Kind;
    // An engaged jsonError means the decoder must return a JsonError of that kind, at the given
    // path. An empty one means the document was readable but its marker names something else.
    struct Case {
        const char *label;
        QByteArray bytes;
        std::optional<Kind> jsonError; // none: notABackup
        const char *path = "";
    };
    // Returns the valid document with one member replaced. An undefined value stands for removal,
    // which is how the cases without a member are written.
    auto with = [](const char *key, const QJsonValue &value) {
        QJsonObject document = validDocument();
        if (value.isUndefined())
            document.remove(QLatin1String(key));
        else
            document[QLatin1String(key)] = value;
        return bytesOf(document);
    };
    // The marker has three outcomes: absent is missingKey, a number is wrongType, and any other
    // string, even the right one in capitals, is notABackup. Errors inside the library get its
    // path as a prefix, as in library.items[0].folder. One bad picture value fails the whole
    // decode, unlike a bad picture name, which is only dropped.
    const Case cases[] = {
        {"a library file given as a backup", bytesOf(sampleLibrary().toJson()), Kind::missingKey, "format"},
        {"not JSON", QByteArray("{\"format\""), Kind::syntax},
        {"empty file", QByteArray(), Kind::syntax},
        {"an array", QByteArray("[]"), Kind::wrongType},
        {"another marker", with("format", "velumora-library"), std::nullopt},
        {"the marker in capitals", with("format", "VELUMORA-LIBRARY-BACKUP"), std::nullopt},
        {"marker of another type", with("format", 1), Kind::wrongType, "format"},
        {"no version", with("version", QJsonValue::Undefined), Kind::missingKey, "version"},
        {"version as text", with("version", "1"), Kind::wrongType, "version"},
        {"no created", with("created", QJsonValue::Undefined), Kind::missingKey, "created"},
        {"date without time", with("created", "2024-05-01"), Kind::invalidValue, "created"},
        {"date without zone", with("created", "2024-05-01T10:00:00"), Kind::invalidValue, "created"},
        {"date with fractions", with("created", "2024-05-01T10:00:00.5Z"), Kind::invalidValue, "created"},
        {"date out of range", with("created", "2024-13-01T10:00:00Z"), Kind::invalidValue, "created"},
        {"no library", with("library", QJsonValue::Undefined), Kind::missingKey, "library"},
        {"library broken inside", with("library", QJsonObject{{"items", QJsonArray{QJsonObject()}}}), Kind::missingKey,
         "library.items[0].folder"},
        {"no artwork", with("artwork", QJsonValue::Undefined), Kind::missingKey, "artwork"},
        {"artwork as array", with("artwork", QJsonArray()), Kind::wrongType, "artwork"},
        {"picture not Base64", with("artwork", QJsonObject{{"a.png", "not base64!"}}), Kind::invalidValue, "artwork.a.png"},
        {"picture as number", with("artwork", QJsonObject{{"a.png", 5}}), Kind::wrongType, "artwork.a.png"},
    };
    for (const Case &c : cases) {
        auto decoded = LibraryBackup::decode(c.bytes);
        ASSERT_FALSE(decoded.has_value()) << c.label;
        const LibraryBackup::DecodeError &error = decoded.error();
        if (!c.jsonError) {
            EXPECT_EQ(error, LibraryBackup::DecodeError(LibraryBackup::Failure::notABackup)) << c.label;
            continue;
        }
        // get_if yields null when the error holds a plain Failure instead, so the assertion has to
        // come before the pointer is used.
        const JsonError *json = std::get_if<JsonError>(&error);
        ASSERT_NE(json, nullptr) << c.label;
        EXPECT_EQ(json->kind, *c.jsonError) << c.label << ": " << json->message().toStdString();
        // For syntax errors only the kind is compared; the path is left open.
        if (*c.jsonError != Kind::syntax) {
            EXPECT_EQ(json->path, QString::fromUtf8(c.path)) << c.label;
        }
    }
}

// A restored station's homepage is opened and its logo fetched: only web addresses survive.
TEST(LibraryBackup, RestoredStationsKeepOnlyWebHomepagesAndLogos)
{
    // Refused addresses must vanish without taking the station with them: own:a loses its file and
    // smb addresses but keeps its streams.
    Library library = LibraryTrees::library(QStringLiteral("own:a own:b"));
    Station station;
    station.id = QStringLiteral("own:a");
    station.name = QStringLiteral("A");
    station.streams = {QUrl(QStringLiteral("http://a.example.com/live"))};
    station.homepage = QUrl(QStringLiteral("file:///home/me/.ssh/id_rsa"));
    station.logo = QUrl(QStringLiteral("smb://server/share/logo.png"));
    library.stations.insert(station.id, station);
    station.id = QStringLiteral("own:b");
    station.homepage = QUrl(QStringLiteral("https://b.example.com/"));
    // The capitals show that the scheme is compared without regard to case. QUrl stores schemes in
    // lower case, so the expected logo begins with http.
    station.logo = QUrl(QStringLiteral("HTTP://b.example.com/logo.png"));
    library.stations.insert(station.id, station);

    auto decoded = LibraryBackup::decode(LibraryBackup(library, {}, QDateTime::currentDateTimeUtc()).encoded());
    ASSERT_TRUE(decoded.has_value());
    const Station a = decoded->library.stations.value(QStringLiteral("own:a"));
    EXPECT_EQ(a.homepage, std::nullopt);
    EXPECT_EQ(a.logo, std::nullopt);
    EXPECT_EQ(a.streams, library.stations.value(QStringLiteral("own:a")).streams);
    const Station b = decoded->library.stations.value(QStringLiteral("own:b"));
    EXPECT_EQ(b.homepage, std::optional<QUrl>(QUrl(QStringLiteral("https://b.example.com/"))));
    EXPECT_EQ(b.logo, std::optional<QUrl>(QUrl(QStringLiteral("http://b.example.com/logo.png"))));
}

// The library inside a backup reads its date as strictly as the backup's own.
TEST(LibraryBackup, LibraryDateOfAnotherFormFailsTheRestore)
{
    for (const char *modified : {"2024-05-01T10:00:00", "2024-05-01", "2024-05-01T10:00:00.5Z"}) {
        QJsonObject document = validDocument();
        // toObject gives a copy, so the changed library has to be put back into the document
        // below.
        QJsonObject library = document["library"].toObject();
        library["modified"] = modified;
        document["library"] = library;
        auto decoded = LibraryBackup::decode(bytesOf(document));
        ASSERT_FALSE(decoded.has_value()) << modified;
        ASSERT_TRUE(std::holds_alternative<JsonError>(decoded.error())) << modified;
        EXPECT_EQ(std::get<JsonError>(decoded.error()).path, QStringLiteral("library.modified")) << modified;
    }
}

TEST(LibraryBackup, OversizedFileIsRefusedBeforeReading)
{
    // The limit is 268,435,456 bytes, and the buffer below is one byte longer. Its contents are
    // undefined, so tooLarge has to win over any syntax error.
    EXPECT_EQ(LibraryBackup::maximumSize, 256 * 1024 * 1024);
    // Never touched: refused on its size alone.
    const QByteArray huge(LibraryBackup::maximumSize + 1, Qt::Uninitialized);
    auto decoded = LibraryBackup::decode(huge);
    ASSERT_FALSE(decoded.has_value());
    EXPECT_EQ(decoded.error(), LibraryBackup::DecodeError(LibraryBackup::Failure::tooLarge));
}

// Picture names come from a file and name files: only plain picture names pass.
const char *const craftedNames[] = {
    "../x.png", "../../.config/autostart/x.png", "/etc/x.png", "a/b.png", "a\\b.png", ".", "..", "",
    "x.png\n", "x\n.png", "x.txt", "png", ".png", "x.png.sh", "x y.png", "x:y.png", "Ω.png", "~x.png",
};

TEST(LibraryBackup, ArtworkNamesArePlainPictureFileNames)
{
    for (const char *name : craftedNames)
        EXPECT_FALSE(LibraryBackup::isArtworkName(QString::fromUtf8(name))) << name;
    // The limit is 128 characters with the extension: 125 + 4 = 129 is refused here, and 124 + 4 =
    // 128 is accepted at the end of this test.
    EXPECT_FALSE(LibraryBackup::isArtworkName(QString(125, u'a') + QStringLiteral(".png")));
    // Built from a QChar because a NUL in a C string, as used in the list above, would end the
    // name early.
    EXPECT_FALSE(LibraryBackup::isArtworkName(QStringLiteral("x") + QChar(0) + QStringLiteral(".png")));
    // The extension may be in capitals and the stem may hold dots. "..png" passes because its stem
    // is a single dot, which makes it an ordinary file name and not a parent folder, while ".png"
    // has no stem and is refused.
    const char *const plain[] = {"3f2a9c1e-0b7d-4e1a-9f00-123456789abc.png", "a.png", "A_b-c.d.PNG", "..png"};
    for (const char *name : plain)
        EXPECT_TRUE(LibraryBackup::isArtworkName(QString::fromUtf8(name))) << name;
    EXPECT_TRUE(LibraryBackup::isArtworkName(QString(124, u'a') + QStringLiteral(".png")));
}

// Names are filtered on both ways: by the constructor when a backup is made and by decode when one
// is read. Bad names are dropped quietly and the rest is kept, so one of them does not cost the
// user the whole backup.
TEST(LibraryBackup, CraftedArtworkNamesAreDroppedWhenMakingAndRestoring)
{
    Library library = LibraryTrees::library(QStringLiteral("a b"));
    library.artwork = {{"a", "good.png"}};
    QHash<QString, QByteArray> artwork{{"good.png", "PNG"}};
    QJsonObject pictures{{"good.png", QString::fromLatin1(QByteArray("PNG").toBase64())}};
    for (const char *name : craftedNames) {
        artwork.insert(QString::fromUtf8(name), "evil");
        pictures.insert(QString::fromUtf8(name), QString::fromLatin1(QByteArray("evil").toBase64()));
    }

    const LibraryBackup made(library, artwork, QDateTime::currentDateTimeUtc());
    EXPECT_EQ(made.artwork, (QHash<QString, QByteArray>{{"good.png", "PNG"}}));

    // This document is put together by hand, since a backup made by the constructor would no
    // longer contain the crafted names. The library's own artwork table needs the same filter: the
    // entry for b goes, the one for a stays.
    QJsonObject libraryJson = library.toJson();
    QJsonObject libraryArtwork{{"a", "good.png"}, {"b", "../../.ssh/id_ed25519.png"}};
    libraryJson["artwork"] = libraryArtwork;
    QJsonObject document = validDocument();
    document["artwork"] = pictures;
    document["library"] = libraryJson;
    auto restored = LibraryBackup::decode(bytesOf(document));
    ASSERT_TRUE(restored.has_value());
    EXPECT_EQ(restored->artwork, (QHash<QString, QByteArray>{{"good.png", "PNG"}}));
    EXPECT_EQ(restored->library.artwork, (QHash<QString, QString>{{"a", "good.png"}}));
}

TEST(LibraryBackup, PicturesAreReadAndWrittenOnlyInsideTheArtworkFolder)
{
    Library library = LibraryTrees::library(QStringLiteral("a b c d"));
    // Four references give two names: the crafted one is left out, z.png is counted once although
    // a and d both use it, and the result is sorted.
    library.artwork = {{"a", "z.png"}, {"b", "../../.ssh/id.png"}, {"c", "a.png"}, {"d", "z.png"}};
    EXPECT_EQ(LibraryBackup::artworkNames(library), (QStringList{"a.png", "z.png"}));

    const QString folder = QStringLiteral("/home/u/.local/share/Velumora/Artwork");
    // A path is the folder, a slash and the name. A refused name yields no path at all, so callers
    // have to handle the empty optional before they open a file.
    EXPECT_EQ(LibraryBackup::artworkPath(folder, QStringLiteral("a.png")), std::optional<QString>(folder + QStringLiteral("/a.png")));
    for (const char *name : craftedNames)
        EXPECT_EQ(LibraryBackup::artworkPath(folder, QString::fromUtf8(name)), std::nullopt) << name;
}

} // namespace
