#pragma once

// Text from outside (a directory's station names, a service's addresses) as a self test prints
// it: a terminal takes control characters as commands (an escape sequence can rewrite what was
// printed before or retitle the window), so none reaches it.

#include <QString>

struct ProbeText {
    // The text with each control and format character (line breaks included) as U+FFFD, and
    // with no user name or password in an address it holds.
    [[nodiscard]] static QString printable(const QString &text);
};
