#pragma once

// Addresses from outside (imports, restored backups, the other player's files) that the program
// may open in the browser or fetch: web pages and pictures, never local files or other schemes.

#include <QUrl>

#include <optional>

namespace WebAddress {

// An http or https address, in any letter case of the scheme.
[[nodiscard]] bool isWeb(const QUrl &address);
// The address when it is a web address, else none.
[[nodiscard]] std::optional<QUrl> webOnly(const std::optional<QUrl> &address);

} // namespace WebAddress
