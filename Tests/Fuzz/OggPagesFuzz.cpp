// Ogg pages from arbitrary bytes: the same cuts however the stream is split into chunks, each at a
// page's capture pattern, in order and inside the stream, never more kept back than was given;
// and restamping hands on exactly as many bytes as it was given.
#include "Platform/OggPageScanner.h"
#include "Platform/OggRestamper.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

struct Found {
    qint64 offset;
    qint64 samples;
    bool operator==(const Found &) const = default;
};

QList<Found> scanInSteps(const QByteArray &bytes, qsizetype step)
{
    OggPageScanner scanner;
    QList<Found> found;
    for (qsizetype at = 0; at < bytes.size(); at += step) {
        const QByteArray chunk = bytes.mid(at, step);
        for (const OggPageScanner::Page &page : scanner.scan(chunk))
            found.append({at + page.offset, page.samples});
        if (scanner.pendingSize() > at + chunk.size() || scanner.pendingSize() < 0)
            std::abort();
    }
    return found;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    const qsizetype step = 1 + data[0] % 97;
    const qint64 base = data[1];
    const QByteArray bytes(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));

    const QList<Found> whole = scanInSteps(bytes, bytes.size() + 1);
    qint64 previous = -1;
    for (const Found &page : whole) {
        if (page.offset <= previous || page.offset < 0 || page.offset + 27 > bytes.size() || bytes.mid(page.offset, 4) != "OggS"
            || page.samples < 0)
            std::abort();
        previous = page.offset;
    }
    if (scanInSteps(bytes, step) != whole)
        std::abort();

    OggRestamper restamper(base);
    qsizetype out = 0;
    for (qsizetype at = 0; at < bytes.size(); at += step)
        out += restamper.restamp(bytes.mid(at, step)).size();
    out += restamper.flush().size();
    if (out != bytes.size())
        std::abort();
    return 0;
}
