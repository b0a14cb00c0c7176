#pragma once

// What a recording's tags say about what was on air: filled by the recorder for each file and
// written by the tag writer of its kind (ID3Tag, MP4Tags, FLACTags).

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

struct RecordingTags {
    QString title = {};
    std::optional<QString> artist = {};
    std::optional<QString> album = {};
    // When the recording of the file started.
    QDateTime date = {};
    std::optional<QString> comment = {};
    // A complete JPEG or PNG file.
    std::optional<QByteArray> artwork = {};
    // The program that wrote the file.
    QString encoder = QStringLiteral("Velumora");

    bool operator==(const RecordingTags &) const = default;

    // Whether the artwork is a PNG file (it starts with the PNG signature's first four bytes); any
    // other artwork is labelled JPEG.
    [[nodiscard]] bool artworkIsPNG() const;
};
