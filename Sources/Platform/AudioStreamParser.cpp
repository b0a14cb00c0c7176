/*
 * Finds where the audio starts in a byte stream that arrives in pieces, and hands its packets on
 * in batches. Until a start is found, bytes gather in a pending buffer that is searched as pieces
 * arrive; then a backend for the container takes over and gets later bytes directly. The backend
 * calls back into the same object with formats and packets, so the listeners run inside
 * parseBytes. Packets count only once a format is set, and a batch goes out when it is full, when
 * the format changes or at the end of the call.
 */
#include "Platform/AudioStreamParser.h"

#include "Platform/AudioFrameHeader.h"
#include "Platform/AudioParserBackend.h"

#include <algorithm>
#include <cstring>
#include <vector>

using AudioParsing::FoundFormat;

struct AudioStreamParser::Private final : AudioParsing::Sink {
    PropertyListener propertyListener;
    PacketsListener packetsListener;

    qint32 failure = 0;
    // Looking for the start of the audio: bytes not yet judged, the rest of an ID3 tag to drop,
    // and how much was thrown away.
    QByteArray pending;
    qint64 tagBytesLeft = 0;
    qint64 junk = 0;

    std::unique_ptr<AudioParsing::Backend> backend;
    std::optional<FoundFormat> format;
    quint32 largestPacket = 0;

    QByteArray batchBytes;
    std::vector<AudioPacketDescription> batchDescriptions;
    qsizetype batchWidest = 0;

    qint32 parse(const uchar *bytes, qsizetype size)
    {
        if (failure != 0)
            return failure;
        if (size == 0) {
            if (backend)
                backend->flush(*this);
            else
                findAudio(true);
        } else if (backend) {
            backend->parse(bytes, size, *this);
        } else {
            skipTag(bytes, size);
            pending.append(reinterpret_cast<const char *>(bytes), size);
            findAudio(false);
        }
        emitBatch();
        // Checked only after the piece is searched, so audio whose format is found within the same
        // call is accepted even behind more than 65536 bytes. The backend is destroyed here, once
        // its parse has returned, and not from inside its own callback.
        if (!format && junk > leadingJunkLimit) {
            failure = invalidFile;
            pending.clear();
            backend.reset();
        }
        return failure;
    }

    void skipTag(const uchar *&bytes, qsizetype &size)
    {
        const qsizetype skipped = qsizetype(std::min<qint64>(tagBytesLeft, size));
        tagBytesLeft -= skipped;
        bytes += skipped;
        size -= skipped;
    }

    // Looks through the pending bytes for the first container or frame sync that holds up: two
    // frames in a row agreeing on their format (at the very end, one whole frame).
    void findAudio(bool atEnd)
    {
        const auto *data = reinterpret_cast<const uchar *>(pending.constData());
        const qsizetype size = pending.size();
        qsizetype at = 0;
        // The last three bytes stay unjudged, since a four-byte marker such as OggS may be split
        // between two calls.
        for (; at + 4 <= size; ++at, ++junk) {
            const uchar *here = data + at;
            const qsizetype available = size - at;
            if (here[0] == 'I' && here[1] == 'D' && here[2] == '3') {
                if (available < 10)
                    break;
                if (const auto length = id3v2TagLength(here)) {
                    // A 5000-byte tag with 1000 bytes at hand leaves 4000 to drop from the next
                    // calls.
                    if (*length > available) {
                        tagBytesLeft = *length - available;
                        at = size;
                        break;
                    }
                    // The loop step adds 1 to both counters, so both are set one short here: a
                    // 200-byte tag at offset 0 moves the position to 199 and then 200, and junk
                    // ends unchanged. Tags therefore do not use up the junk limit.
                    at += *length - 1;
                    --junk;
                    continue;
                }
            }
            if (std::memcmp(here, "OggS", 4) == 0) {
                start(AudioParsing::makeOggReader(), at);
                return;
            }
            if (std::memcmp(here, "fLaC", 4) == 0) {
                start(AudioParsing::makeFlacReader(), at);
                return;
            }
            if (here[0] != 0xFF)
                continue;
            if (available < AdtsHeader::minimumSize)
                break;
            if (const auto adts = AdtsHeader::parse(here)) {
                const auto next = followingHeader<AdtsHeader>(*adts, adts->frameLength, data, at, size, atEnd);
                // Leaving the loop here keeps the candidate frame at the front of the pending
                // bytes, to be judged again when more have come.
                if (next == Sync::needMore)
                    break;
                if (next == Sync::holds) {
                    startAdts(*adts, at);
                    return;
                }
            } else if (const auto mpeg = MpegAudioHeader::parse(here)) {
                const auto next = followingHeader<MpegAudioHeader>(*mpeg, mpeg->frameLength, data, at, size, atEnd);
                if (next == Sync::needMore)
                    break;
                if (next == Sync::holds) {
                    startMpeg(*mpeg, at);
                    return;
                }
            }
        }
        if (atEnd)
            junk += size - at;
        pending.remove(0, atEnd ? size : at);
    }

    enum class Sync { holds, fails, needMore };

    template <typename Header>
    static Sync followingHeader(const Header &first, qsizetype frameLength, const uchar *data, qsizetype at,
                                qsizetype size, bool atEnd)
    {
        // A 417-byte frame at offset 100 puts the next header at 517, so 524 bytes must be pending
        // before the two are compared. At the end of the stream 517 are enough.
        const qsizetype next = at + frameLength;
        if (next + 7 > size) {
            if (atEnd)
                return next <= size ? Sync::holds : Sync::fails;
            return Sync::needMore;
        }
        const auto second = Header::parse(data + next);
        return second && second->continues(first) ? Sync::holds : Sync::fails;
    }

    void start(std::unique_ptr<AudioParsing::Backend> reader, qsizetype at)
    {
        // Set before parsing, so that later calls go straight to the backend. Its callbacks may
        // already fire from the parse below.
        backend = std::move(reader);
        const QByteArray rest = pending.mid(at);
        pending.clear();
        backend->parse(reinterpret_cast<const uchar *>(rest.constData()), rest.size(), *this);
    }

    void startMpeg(const MpegAudioHeader &header, qsizetype at)
    {
        const quint32 id = header.layer == 1 ? AudioFormatID::mpegLayer1
                                             : (header.layer == 2 ? AudioFormatID::mpegLayer2 : AudioFormatID::mpegLayer3);
        FoundFormat found;
        found.description = AudioStreamDescription{id, double(header.sampleRate), quint32(header.channels),
                                                   quint32(header.samplesPerFrame)};
        found.packetSizeUpperBound = quint32(header.maximumFrameLength());
        // The format is announced before any bytes go to the splitter, because packetFound drops
        // packets while no format is set.
        formatFound(std::move(found));
        start(AudioParsing::makeFrameSplitter(id), at);
    }

    void startAdts(const AdtsHeader &header, qsizetype at)
    {
        const auto *frame = reinterpret_cast<const uchar *>(pending.constData()) + at;
        const auto decoded = AudioParsing::probeAACFrame(frame, std::min<qsizetype>(header.frameLength, pending.size() - at));
        // Configuration 7 means eight channels. 0 leaves the layout to the stream itself, so the
        // decoder's count is used, or 2 when the probe gives none.
        quint32 channels = header.channelConfiguration == 7 ? 8 : quint32(header.channelConfiguration);
        if (channels == 0)
            channels = decoded ? decoded->channelsPerFrame : 2;
        FoundFormat found;
        found.description = AudioStreamDescription{AudioFormatID::aac, double(header.sampleRate), channels, 1024};
        // For a header of 24000 Hz that decodes at 48000, the list holds 48000 first and 24000
        // second, while dataFormat() still gives 24000.
        if (decoded && *decoded != *found.description)
            found.formatList.append(*decoded);
        found.formatList.append(*found.description);
        found.packetSizeUpperBound = 8191;
        formatFound(std::move(found));
        start(AudioParsing::makeFrameSplitter(AudioFormatID::aac), at);
    }

    // Packets of the former format go out first, so the listener does not get them after hearing
    // of the new one. The format is stored before the listener is called, which lets it read
    // dataFormat() at once.
    void formatFound(FoundFormat found) override
    {
        emitBatch();
        format = std::move(found);
        largestPacket = 0;
        if (propertyListener)
            propertyListener(Property::readyToProducePackets);
    }

    void packetFound(const uchar *bytes, qsizetype size, quint32 frames) override
    {
        if (!format || !format->description || size <= 0)
            return;
        // Decoders size their buffers as packets × the widest packet, and as packets × frames per
        // packet: a batch is cut before either grows past its limit.
        const qsizetype widest = std::max<qsizetype>(batchWidest, size);
        const qsizetype count = qsizetype(batchDescriptions.size()) + 1;
        const qsizetype framesPerPacket = std::max<qsizetype>(format->description->framesPerPacket, 1152);
        // With ten packets of up to 1000 bytes waiting, one of 30000 makes 11 × 30000 = 330000,
        // above 262144, so the ten go out first. A count of 1 skips the test: a packet over the
        // limit is still taken, in a batch of its own.
        if (count > 1 && (count * widest > batchByteLimit || count * framesPerPacket > batchFrameLimit))
            emitBatch();
        batchDescriptions.push_back({qint64(batchBytes.size()), frames, quint32(size)});
        batchBytes.append(reinterpret_cast<const char *>(bytes), size);
        // The member is read again because emitBatch may just have set it to 0, while the local
        // widest can still hold the former batch's width.
        batchWidest = std::max<qsizetype>(batchWidest, size);
        largestPacket = std::max(largestPacket, quint32(size));
        if (batchDescriptions.size() >= batchPacketLimit)
            emitBatch();
    }

    void junkSkipped(qsizetype bytes) override
    {
        if (!format)
            junk += bytes;
    }

    // The pointers given to the listener lead into locals that end with this call, so it must copy
    // what it wants to keep.
    void emitBatch()
    {
        if (batchDescriptions.empty())
            return;
        // Moved out first: the listener may see the next batch start while it works.
        const QByteArray bytes = std::exchange(batchBytes, {});
        const std::vector<AudioPacketDescription> descriptions = std::exchange(batchDescriptions, {});
        batchWidest = 0;
        if (packetsListener)
            packetsListener(quint32(bytes.size()), quint32(descriptions.size()), bytes.constData(), descriptions.data());
    }
};

Expected<std::unique_ptr<AudioStreamParser>, qint32>
AudioStreamParser::open(PropertyListener propertyListener, PacketsListener packetsListener, quint32 fileTypeHint)
{
    // The bytes tell every container we read; a hint only has to be one we know.
    switch (fileTypeHint) {
    case noHint:
    case mp3File:
    case adtsFile:
    case flacFile:
        break;
    default:
        return Unexpected(unsupportedFileType);
    }
    auto d = std::make_unique<Private>();
    d->propertyListener = std::move(propertyListener);
    d->packetsListener = std::move(packetsListener);
    return std::unique_ptr<AudioStreamParser>(new AudioStreamParser(std::move(d)));
}

AudioStreamParser::AudioStreamParser(std::unique_ptr<Private> data) : d(std::move(data)) {}

AudioStreamParser::~AudioStreamParser() = default;

// A negative size becomes 0 and so counts as the end of the stream.
qint32 AudioStreamParser::parseBytes(const char *bytes, qsizetype size)
{
    return d->parse(reinterpret_cast<const uchar *>(bytes), std::max<qsizetype>(size, 0));
}

std::optional<AudioStreamDescription> AudioStreamParser::dataFormat() const
{
    return d->format ? d->format->description : std::nullopt;
}

std::optional<QList<AudioStreamDescription>> AudioStreamParser::formatList() const
{
    if (!d->format || d->format->formatList.isEmpty())
        return std::nullopt;
    return d->format->formatList;
}

std::optional<quint32> AudioStreamParser::packetSizeUpperBound() const
{
    return d->format ? std::optional<quint32>(d->format->packetSizeUpperBound) : std::nullopt;
}

// Gives 0 from the moment a format is found until its first packet arrives.
std::optional<quint32> AudioStreamParser::maximumPacketSize() const
{
    return d->format ? std::optional<quint32>(d->largestPacket) : std::nullopt;
}

QByteArray AudioStreamParser::magicCookie() const
{
    return d->format ? d->format->magicCookie : QByteArray();
}
