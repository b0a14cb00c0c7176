#pragma once

// Why a JSON document could not be read as one of the program's records. The reader's own
// syntax error passes through as it is; the other kinds say which member was wrong and where.

#include <QString>

struct QJsonParseError;

struct JsonError {
    enum class Kind {
        syntax,       // not JSON at all
        missingKey,   // a required member is absent (or null)
        wrongType,    // a member holds another JSON type than the record expects
        invalidValue, // right type, unusable content (an address that does not parse, a bad UUID)
    };

    Kind kind = Kind::syntax;
    // Where in the document, as "stations[3].streams[0]"; empty for the document itself.
    QString path;
    // English, for the event log.
    QString detail;

    bool operator==(const JsonError &) const = default;

    [[nodiscard]] static JsonError fromParseError(const QJsonParseError &error);

    // The same error seen from the record that holds this one under outerPath.
    [[nodiscard]] JsonError inside(const QString &outerPath) const;

    // "stations[3].streams[0]: not an address" (English, for logs).
    [[nodiscard]] QString message() const;
};
