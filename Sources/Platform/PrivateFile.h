#pragma once

// Reads a small file of a folder that two of the user's programs share, without trusting what is
// in it: a link is never followed, only a regular file of this user is read, and a file larger
// than the limit is refused rather than cut.

#include <QByteArray>
#include <QString>

#include <optional>

struct PrivateFile {
    [[nodiscard]] static std::optional<QByteArray> read(const QString &path, qint64 limit);
};
