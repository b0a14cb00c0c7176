#pragma once

// An address as it may leave the program's hands (tags of recordings, data files, the log): a
// paid stream carries its key in the user info or the query ("…/live.mp3?listen_key=…"), which
// never goes with it.

#include <QString>
#include <QUrl>

namespace PublicAddress {

// The address without user info, query and fragment; scheme, host, port and path as written.
[[nodiscard]] QUrl of(const QUrl &address);
// The same as text, fully encoded.
[[nodiscard]] QString text(const QUrl &address);
// Whether the address holds anything that `of` leaves out.
[[nodiscard]] bool hasSecrets(const QUrl &address);

} // namespace PublicAddress
