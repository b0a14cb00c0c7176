/*
 * Hashes the identifier once and draws both hues from that number: the first from its remainder,
 * the distance and side of the second from higher bits.
 */
#include "VelumoraCore/StationPalette.h"

#include <QByteArray>

#include <cmath>

StationPalette::StationPalette(const QString &stationID)
{
    const quint64 hash = fnv1a(stationID);
    hue = double(hash % 360) / 360.0;
    double offset = 25.0 + double((hash >> 16) % 46);
    if ((hash >> 32) & 1U)
        offset = -offset;
    // The added 1 keeps the sum positive before its whole part is cut off: hue 0 with offset -70
    // gives about 0.806.
    const double sum = hue + offset / 360.0 + 1.0;
    secondHue = sum - std::floor(sum);
}

quint64 StationPalette::fnv1a(const QString &text)
{
    quint64 hash = 0xcbf29ce484222325ULL;
    const QByteArray bytes = text.toUtf8();
    for (char byte : bytes) {
        hash ^= quint64(static_cast<unsigned char>(byte));
        hash *= 0x100000001b3ULL;
    }
    return hash;
}
