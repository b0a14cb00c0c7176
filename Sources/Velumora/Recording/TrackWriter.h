#pragma once

// Puts the audio of one recording file on disk: the recorder opens one writer per file, appends
// the stream's compressed bytes chunk by chunk, and ends it with exactly one finish or discard.
// All calls come from the recorder's queue, one at a time.

#include "VelumoraCore/Expected.h"

#include <QByteArray>
#include <QString>

class TrackWriter {
public:
    virtual ~TrackWriter() = default;

    // The file being written.
    [[nodiscard]] virtual QString path() const = 0;
    // Once an append has failed, every later one fails with the same text.
    virtual Expected<void, QString> append(const QByteArray &bytes) = 0;
    // Closes and completes the file and gives its size in bytes. A file cut short by a failed
    // write is kept when it still ends whole (at its last whole frame or page) and plays; one that
    // cannot be completed (a failed close, an MPEG-4 file without its index) is deleted and the
    // failure given instead: a file that stays is always whole.
    virtual Expected<qint64, QString> finish() = 0;
    // Closes the file and deletes it; never fails.
    virtual void discard() = 0;
};
