#pragma once

// Claiming a recording's file name on disk, and which kind of file a format and codec give.

#include "VelumoraCore/Expected.h"
#include "VelumoraCore/Recording/RecordingFormat.h"
#include "VelumoraCore/Stream/StreamCodec.h"

#include <QString>

namespace RecordingFiles {

struct Claimed {
    QString path;
    int descriptor = -1; // open for writing; the caller owns it
};

// Creates "base.extension", else "base 2.extension", "base 3.extension" and so on, each with an
// exclusive create, so that two recorders naming a file in the same second never share or
// overwrite one. A symbolic link in the final place is never followed.
[[nodiscard]] Expected<Claimed, QString> claim(const QString &base, const QString &extension);

// The system's text for an errno value.
[[nodiscard]] QString systemError(int code);

struct Kind {
    QString extension;
    bool converts = false;
    // The converted file's format (never original).
    RecordingFormat format = RecordingFormat::original;
    // An ID3v2 tag goes in front of the stream's bytes.
    bool id3 = false;
};

[[nodiscard]] Kind kind(RecordingFormat format, StreamCodec codec);

} // namespace RecordingFiles
