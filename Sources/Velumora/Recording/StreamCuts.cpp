/*
 * Finds the places in one connection's stream where a file may begin. forCodec sets either the
 * page scanner or the frame scanner, or gives no object at all, so the other methods test m_pages
 * and otherwise use m_frames unchecked. The scanner keeps state between chunks, so they must be
 * passed to scan in stream order.
 */
#include "Velumora/Recording/StreamCuts.h"

#include "Platform/OggPageScanner.h"

std::unique_ptr<StreamCuts> StreamCuts::forCodec(StreamCodec codec)
{
    std::unique_ptr<StreamCuts> cuts(new StreamCuts());
    if (codec == StreamCodec::ogg || codec == StreamCodec::opus) {
        cuts->m_pages = std::make_unique<OggPageScanner>();
        return cuts;
    }
    cuts->m_frames = AudioFrameScanner::fromCodec(codec);
    if (!cuts->m_frames)
        return nullptr;
    return cuts;
}

StreamCuts::~StreamCuts() = default;

QList<StreamCuts::Cut> StreamCuts::scan(const QByteArray &chunk)
{
    QList<Cut> cuts;
    if (m_pages) {
        for (const OggPageScanner::Page &page : m_pages->scan(chunk))
            cuts.append(Cut{page.offset, page.samples, Lead{page.headers, page.granuleBase}});
        return cuts;
    }
    for (const AudioFrameScanner::Frame &frame : m_frames->scan(chunk))
        cuts.append(Cut{frame.offset, frame.samples, {}});
    return cuts;
}

qint64 StreamCuts::sampleRate() const
{
    return m_pages ? m_pages->sampleRate() : m_frames->sampleRate();
}

qsizetype StreamCuts::pendingSize() const
{
    return m_pages ? m_pages->pendingSize() : m_frames->pendingSize() + m_frames->unfinishedSize();
}
