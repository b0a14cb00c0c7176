#pragma once

// Small HLS media for tests of the HLS client: numbered transport-stream segments with an optional
// timed title, and media playlists that list them.

#include "Support/TransportStreamWriter.h"

#include <QByteArray>
#include <QString>

namespace HLSTestMedia {

// The audio payload of segment n: an ADTS frame start, then its number.
inline QByteArray audioOf(qint64 n)
{
    return QByteArray("\xFF\xF1\x50\x80", 4) + "segment " + QByteArray::number(n);
}

inline QByteArray titleTag(const QString &title)
{
    return TransportStreamWriter::id3Tag({{"TIT2", TransportStreamWriter::textBody(title)}});
}

// A transport-stream segment: tables, an optional timed title, the audio of segment n.
inline QByteArray tsSegment(qint64 n, const QString &title = {}, int audioPID = 0x101, quint8 audioType = 0x0F)
{
    TransportStreamWriter writer;
    QByteArray out = writer.associationTable(0x1000) + writer.programMap(0x1000, {{audioType, audioPID}, {0x15, 0x102}});
    if (!title.isEmpty())
        out += writer.pes(0x102, 0xBD, titleTag(title));
    out += writer.pes(audioPID, 0xC0, audioOf(n));
    return out;
}

inline QByteArray mediaPlaylist(qint64 first, qint64 last, double target, bool ended, const QByteArray &extra = {},
                                const QByteArray &path = "/seg/")
{
    QByteArray text = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:" + QByteArray::number(target) + "\n#EXT-X-MEDIA-SEQUENCE:"
                      + QByteArray::number(first) + "\n" + extra;
    for (qint64 n = first; n <= last; ++n)
        text += "#EXTINF:" + QByteArray::number(target) + ",\n" + path + QByteArray::number(n) + ".ts\n";
    if (ended)
        text += "#EXT-X-ENDLIST\n";
    return text;
}

// An ended playlist of one segment at the address, with the tags before it.
inline QByteArray oneSegmentPlaylist(const QByteArray &address, const QByteArray &tags = {})
{
    return "#EXTM3U\n#EXT-X-TARGETDURATION:1\n" + tags + "#EXTINF:1,\n" + address + "\n#EXT-X-ENDLIST\n";
}

} // namespace HLSTestMedia
