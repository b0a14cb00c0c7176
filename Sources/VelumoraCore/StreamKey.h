#pragma once

// One normalized text per stream address, so that the same stream written in different ways
// (another scheme, capitals in the host, the default port spelled out, a trailing slash) is
// recognized as the same. Only for comparing: the key drops the scheme and cannot be connected to.

#include <QString>
#include <QUrl>

#include <optional>

namespace StreamKey {

// The key of an http, https or icy address with a host; absent for any other address, which
// is then no stream address at all.
//
// The query is kept exactly as the text writes it, escapes and their letter case included.
[[nodiscard]] std::optional<QString> of(const QString &address);
// The same for a parsed address. Parsing has already rewritten the query's escapes ("%7e" is
// "~", "%2f" is "%2F"), so the key holds them as the parsed address writes them; keys of parsed
// addresses compare with each other, not with keys of texts.
[[nodiscard]] std::optional<QString> of(const QUrl &address);

// The identifier of an address played as a temporary station: "url:" followed by its key. The
// identifier goes into data files, so an address with a query (where a paid stream keeps its
// key) has a digest of the query in its place ("url:host/live#" and 32 hexadecimal digits): the
// same address still gives the same identifier, and the identifier never gives the query away.
// Absent when the address has no key.
[[nodiscard]] std::optional<QString> temporaryStationID(const QUrl &address);

} // namespace StreamKey
