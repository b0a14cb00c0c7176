// Movie boxes from arbitrary bytes: rebuilding one with tags never touches bytes outside it, and
// a rebuilt box is a movie box whose size field counts it and whose one metadata list is ours.
#include "VelumoraCore/Recording/MP4Tags.h"

#include <QTimeZone>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    // The first byte picks the threshold and whether the offsets move; the rest is the payload.
    const std::uint8_t choice = data[0];
    const QByteArray payload(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const QByteArray moov = MP4Tags::box("moov", payload);
    const RecordingTags tags{.title = QStringLiteral("A"), .date = QDateTime(QDate(2026, 3, 7), QTime(9, 5, 7), QTimeZone::utc())};
    const std::optional<quint64> threshold = choice & 1 ? std::optional<quint64>(choice >> 1) : std::nullopt;

    auto rebuilt = MP4Tags::tagged(moov, tags, threshold);
    if (!rebuilt)
        return 0;
    if (rebuilt->size() < 8 || MP4Tags::readUInt32(*rebuilt, 0) != quint32(rebuilt->size()) || rebuilt->mid(4, 4) != "moov")
        std::abort();
    // Without user data, the new one is added whole; fewer than 8 bytes at the end may go.
    if (!moov.contains("udta") && rebuilt->size() < moov.size() - 7 + 162)
        std::abort();
    auto again = MP4Tags::tagged(*rebuilt, tags, threshold);
    if (!again || again->size() != rebuilt->size())
        std::abort();
    return 0;
}
