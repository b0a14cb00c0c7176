#pragma once

// Reads a finished audio file back: how many frames it decodes to at which rate, and the texts of
// its tags. The whole file is decoded, so the length is what a player would play (an encoder's
// priming left out where the file says so), not what its header claims.
//
// Blocks while it reads; callable from any thread.

#include "VelumoraCore/Expected.h"

#include <QString>
#include <QStringList>

class AudioFileReader {
public:
    struct Contents {
        qint64 frames = 0; // per channel
        int sampleRate = 0;
        // The values of the file's tags (title, artist, …), in the order the file keeps them;
        // the container's own bookkeeping (brands, handler, encoder) is left out.
        QStringList tags;

        [[nodiscard]] double seconds() const { return sampleRate > 0 ? double(frames) / sampleRate : 0; }
    };

    // The file's first audio stream; an error when it cannot be opened or holds no audio that
    // decodes.
    [[nodiscard]] static Expected<Contents, QString> read(const QString &path);
};
