/*
 * Bytes collect until a page is complete; its granule position is then lowered by the base in
 * place, and the page moves to the output. A base not given is worked out at the first page with a
 * positive position, before that page is itself rewritten. From the end of the first logical
 * stream, or from bytes that are no page, everything passes through untouched. Call flush after
 * the last restamp to get the incomplete tail.
 */
#include "Platform/OggRestamper.h"

#include "Platform/OggPacketDuration.h"

#include <ogg/ogg.h>

#include <algorithm>

namespace {

constexpr qsizetype pageHeader = 27;

} // namespace

OggRestamper::OggRestamper(std::optional<qint64> base) : m_base(base)
{
    if (!m_base)
        m_durations = std::make_unique<OggPacketDuration>();
}

OggRestamper::~OggRestamper() = default;

QByteArray OggRestamper::restamp(const QByteArray &bytes)
{
    m_pending.append(bytes);
    QByteArray out;
    qsizetype at = 0;
    for (;;) {
        if (m_pending.size() - at < pageHeader)
            break;
        auto *page = reinterpret_cast<uchar *>(m_pending.data() + at);
        if (page[0] != 'O' || page[1] != 'g' || page[2] != 'g' || page[3] != 'S') {
            // Not a page where one should be: hand the rest on as it is.
            out.append(m_pending.mid(at));
            at = m_pending.size();
            m_done = true;
            break;
        }
        const int segments = page[26];
        if (m_pending.size() - at < pageHeader + segments)
            break;
        // The body's length is the sum of the segment table: entries 255, 255, 10 give 520 bytes,
        // and a page of 27 + 3 + 520 = 550.
        qsizetype body = 0;
        for (int i = 0; i < segments; ++i)
            body += page[pageHeader + i];
        const qsizetype length = pageHeader + segments + body;
        if (m_pending.size() - at < length)
            break;

        ogg_page view{page, long(pageHeader + segments), page + pageHeader + segments, long(body)};
        const long serial = ogg_page_serialno(&view);
        if (ogg_page_bos(&view) && m_serial >= 0 && serial != m_serial)
            m_done = true; // a new link of a chain counts from its own start
        if (m_serial < 0)
            m_serial = serial;
        // A page in which no packet ends carries -1; it matches neither branch below and keeps
        // that mark.
        const qint64 granule = ogg_page_granulepos(&view);
        if (!m_base && !m_done && serial == m_serial) {
            const QByteArray whole(reinterpret_cast<const char *>(page), length);
            // A first audio page at 960000 that holds 48000 samples gives a base of 912000 and is
            // itself restamped to 48000.
            if (granule == 0)
                m_durations->addHeaderPage(whole);
            else if (granule > 0)
                m_base = std::max<qint64>(0, granule - m_durations->pageSamples(whole));
        }
        if (!m_done && serial == m_serial && granule > 0 && m_base) {
            const qint64 moved = granule > *m_base ? granule - *m_base : 0;
            // The position occupies bytes 6 to 13, lowest byte first. The checksum covers them, so
            // it is set afterwards.
            for (int i = 0; i < 8; ++i)
                page[6 + i] = uchar((quint64(moved) >> (8 * i)) & 0xFF);
            ogg_page_checksum_set(&view);
        }
        out.append(reinterpret_cast<const char *>(page), length);
        at += length;
        if (m_done) {
            out.append(m_pending.mid(at));
            at = m_pending.size();
            break;
        }
    }
    m_pending.remove(0, at);
    // On calls after the end was found, bytes too few for a page must not wait for more.
    if (m_done) {
        out.append(m_pending);
        m_pending.clear();
    }
    return out;
}

QByteArray OggRestamper::flush()
{
    QByteArray rest;
    rest.swap(m_pending);
    return rest;
}
