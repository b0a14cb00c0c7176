#pragma once

// How the container tag writers (MP4Tags, FLACTags) fail. Whatever the failure, the file being
// tagged is left as it was and no temporary file stays behind.

#include <QString>
#include <QtGlobal>

#include <variant>

enum class TagError : quint8 {
    // The file is not an MPEG-4 file these tags can go into.
    notMP4,
    // The file is not a FLAC file these tags can go into.
    notFLAC,
    // The file's tables or the tags would not fit in their length fields (chunk offsets past 32
    // bits, a movie box or a metadata block beyond its size field): nothing is written.
    tooLarge,
};

// The file system refused: the path and the system's text ("No space left on device").
struct TagFileError {
    QString path;
    QString message;

    bool operator==(const TagFileError &) const = default;
};

using TagFailure = std::variant<TagError, TagFileError>;

namespace TagFailures {

// One English line for the event log.
[[nodiscard]] QString describe(const TagFailure &failure);

} // namespace TagFailures
