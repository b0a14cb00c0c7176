/*
 * Turns compressed stream bytes into PCM buffers in two stages. feed() pushes bytes into the
 * parser, whose listeners first set up the converter, once the format is known, and then convert
 * each batch of packets and pass the result to onPCM. The listeners have no return value, so they
 * leave failures in m_failure for feed() to report. The count of decoded frames decides how strict
 * the decoder is: before the first frame, errors and silent packets can end the stream;
 * afterwards, damage is tolerated.
 */
#include "Velumora/Audio/StreamDecoder.h"

#include "Platform/AudioCompressedBuffer.h"
#include "Platform/AudioConverter.h"
#include "Platform/AudioStreamParser.h"
#include "VelumoraCore/Localization.h"

#include <algorithm>
#include <cstring>

namespace {

quint32 fileTypeHint(StreamCodec codec)
{
    switch (codec) {
    case StreamCodec::mp3:
        return AudioStreamParser::mp3File;
    case StreamCodec::aac:
        return AudioStreamParser::adtsFile;
    case StreamCodec::flac:
        return AudioStreamParser::flacFile;
    // Ogg, Opus and unknown streams give the parser no hint, so it has to recognise them from the
    // bytes.
    case StreamCodec::ogg:
    case StreamCodec::opus:
    case StreamCodec::unknown:
        break;
    }
    return AudioStreamParser::noHint;
}

QString formatName(quint32 id)
{
    switch (id) {
    case AudioFormatID::mpegLayer3:
        return QStringLiteral("MP3");
    case AudioFormatID::aac:
        return QStringLiteral("AAC");
    case AudioFormatID::heAAC:
        return QStringLiteral("HE-AAC");
    case AudioFormatID::heAACv2:
        return QStringLiteral("HE-AAC v2");
    case AudioFormatID::flac:
        return QStringLiteral("FLAC");
    case AudioFormatID::opus:
        return QStringLiteral("Opus");
    default:
        break;
    }
    QString code;
    // Reads an unnamed identifier as four characters, highest byte first: 0x61632D33 becomes
    // "ac-3". A byte of 0x80 or more means it is not such a code, and the whole number is shown in
    // decimal.
    for (int shift = 24; shift >= 0; shift -= 8) {
        const auto byte = quint8(id >> shift);
        if (byte >= 0x80)
            return QString::number(id);
        code.append(QChar(byte));
    }
    return code;
}

// PCM frames made from one batch at a time, at most; more go to further buffers.
constexpr qint64 largestBatchCapacity = qint64(1) << 22;

} // namespace

QString StreamDecoder::Failure::description() const
{
    switch (kind) {
    case Kind::parse:
        return Localization::text("Потік пошкоджений");
    case Kind::open:
    case Kind::unsupported:
        break;
    }
    return Localization::text("Формат потоку не підтримується");
}

Expected<std::unique_ptr<StreamDecoder>, StreamDecoder::Failure> StreamDecoder::make(StreamCodec codec)
{
    std::unique_ptr<StreamDecoder> decoder(new StreamDecoder);
    // The listeners capture this bare pointer. It stays valid when the unique_ptr is moved to the
    // caller, because the object itself does not move.
    StreamDecoder *self = decoder.get();
    // The parser belongs to the decoder and dies with it, so its listeners may call back freely.
    auto parser = AudioStreamParser::open([self](AudioStreamParser::Property property) { self->propertyChanged(quint32(property)); },
                                          [self](quint32 byteCount, quint32 packetCount, const char *bytes,
                                                 const AudioPacketDescription *descriptions) {
                                              self->packetsArrived(byteCount, packetCount, bytes, descriptions);
                                          },
                                          fileTypeHint(codec));
    if (!parser)
        return Unexpected(Failure::open(parser.error()));
    decoder->m_parser = std::move(*parser);
    return decoder;
}

StreamDecoder::~StreamDecoder() = default;

Expected<void, StreamDecoder::Failure> StreamDecoder::feed(const QByteArray &bytes)
{
    // Empty input must not reach the parser, where a call with no bytes is what flush() makes.
    if (!m_parser || bytes.isEmpty())
        return {};
    const qint32 status = m_parser->parseBytes(bytes.constData(), bytes.size());
    // Checked before the status, as the listeners' failure is the more exact one. It is not
    // cleared here, so later calls with data fail as well.
    if (m_failure)
        return Unexpected(*m_failure);
    // A damaged stretch in a running stream does not end it.
    if (status != 0 && m_decodedFrames == 0)
        return Unexpected(Failure::parse(status));
    return {};
}

// Brings out the audio still held back at the end of a stream. The parser goes first, since it may
// release last packets into the converter, which is then drained by reporting the end of input.
void StreamDecoder::flush()
{
    if (m_parser)
        (void)m_parser->parseBytes(nullptr, 0);
    if (!m_converter || !m_outputFormat)
        return;
    for (;;) {
        const PCMBufferRef buffer = PCMBuffer::make(*m_outputFormat, 8192);
        const auto status = m_converter->convert(*buffer, [](AudioConverter::InputStatus &inputStatus) -> const AudioCompressedBuffer * {
            inputStatus = AudioConverter::InputStatus::endOfStream;
            return nullptr;
        });
        // The status is judged only after delivery, because the buffer that comes with the end may
        // still hold frames. An empty buffer also stops the loop, so it cannot spin without
        // progress.
        if (buffer->frameLength() > 0)
            deliver(buffer);
        if (status != AudioConverter::OutputStatus::haveData || buffer->frameLength() == 0)
            break;
    }
}

std::optional<QString> StreamDecoder::formatDescription() const
{
    if (!m_inputFormat)
        return std::nullopt;
    return describe(*m_inputFormat);
}

QString StreamDecoder::describe(const AudioFormat &format)
{
    // The rate is cut to whole hertz.
    return formatName(format.formatID()) + QStringLiteral(", ") + QString::number(qint64(format.sampleRate()))
           + QStringLiteral(" Hz, ") + QString::number(format.channelCount()) + QStringLiteral(" ch");
}

void StreamDecoder::propertyChanged(quint32 property)
{
    // Other properties are passed over: the format, packet size and cookie are read together once
    // the parser is ready to produce packets.
    if (property != quint32(AudioStreamParser::Property::readyToProducePackets) || !m_parser)
        return;
    auto description = m_parser->dataFormat();
    if (!description) {
        m_failure = Failure::unsupported();
        return;
    }
    // The parser may offer several descriptions of the same audio. The first playable one replaces
    // the basic format, which remains the choice when the list is missing or holds none.
    if (const auto list = m_parser->formatList(); list && !list->isEmpty()) {
        if (const auto playable = AudioFormatQuery::firstPlayableFormat(*list); playable && *playable < list->size())
            description = list->at(*playable);
    }
    // The upper bound is preferred, then the largest size known. If both are missing the value
    // stays 0, and packetsArrived() works from the packets themselves.
    m_maximumPacketSize = m_parser->packetSizeUpperBound().value_or(0);
    if (m_maximumPacketSize == 0)
        m_maximumPacketSize = m_parser->maximumPacketSize().value_or(0);
    const QByteArray cookie = m_parser->magicCookie();

    const auto input = AudioFormat::compressed(*description);
    // The sample rate is kept, while the channels are held to one or two: a six-channel stream is
    // converted to stereo, and a count of 0 becomes mono.
    const auto output = input ? AudioFormat::pcm(input->sampleRate(), std::clamp<quint32>(input->channelCount(), 1, 2))
                              : std::nullopt;
    auto converter = output ? AudioConverter::make(*input, *output) : nullptr;
    if (!converter) {
        m_failure = Failure::unsupported();
        return;
    }
    converter->setMagicCookie(cookie);
    // Stored together and only on success, so packetsArrived() never meets a format without its
    // converter.
    m_inputFormat = input;
    m_outputFormat = output;
    m_converter = std::move(converter);
}

void StreamDecoder::packetsArrived(quint32 byteCount, quint32 packetCount, const char *bytes,
                                   const AudioPacketDescription *descriptions)
{
    if (!m_inputFormat || !m_outputFormat || !m_converter || packetCount == 0)
        return;
    // Constant-bit-rate packets that the parser does not describe are not decoded.
    if (!descriptions) {
        m_failure = Failure::unsupported();
        return;
    }
    quint32 largest = 0;
    for (quint32 i = 0; i < packetCount; ++i)
        largest = std::max(largest, descriptions[i].dataByteSize);
    // The average is rounded up, so that packets times size covers all the bytes: 1000 bytes in 3
    // packets give 334, and 3 × 334 = 1002. Adding in 64 bits keeps the sum from overflowing.
    const quint32 average = quint32((quint64(byteCount) + packetCount - 1) / packetCount);
    const quint32 maximumPacketSize = std::max({m_maximumPacketSize, largest, average});
    AudioCompressedBuffer compressed(*m_inputFormat, packetCount, maximumPacketSize);
    // The copy below must fit; a batch that does not is dropped whole.
    if (qint64(compressed.packetCapacity()) * compressed.maximumPacketSize() < qint64(byteCount))
        return;
    std::memcpy(compressed.data(), bytes, byteCount);
    compressed.setByteLength(byteCount);
    compressed.setPacketCount(packetCount);
    // The descriptions can be copied unchanged because the bytes were copied as one block, so
    // their offsets still hold.
    std::memcpy(compressed.packetDescriptions(), descriptions, sizeof(AudioPacketDescription) * packetCount);

    // Room for twice the expected frames, counting at least 1152 per packet: 10 packets of 1024
    // frames give 10 × 1152 × 2 = 23040. The upper limit is 4194304 frames, and the loop below
    // makes further buffers if more comes out.
    const qint64 framesPerPacket = std::max<qint64>(m_inputFormat->framesPerPacket(), 1152);
    const auto capacity = quint32(std::min(qint64(packetCount) * framesPerPacket * 2, largestBatchCapacity));
    bool handedOver = false;
    for (;;) {
        const PCMBufferRef buffer = PCMBuffer::make(*m_outputFormat, capacity);
        const auto status = m_converter->convert(*buffer, [&](AudioConverter::InputStatus &inputStatus) -> const AudioCompressedBuffer * {
            // The batch is handed over once. After that the answer is "no data now" rather than
            // "end of stream", so the converter keeps its state for the next batch.
            if (handedOver) {
                inputStatus = AudioConverter::InputStatus::noDataNow;
                return nullptr;
            }
            handedOver = true;
            inputStatus = AudioConverter::InputStatus::haveData;
            return &compressed;
        });
        if (buffer->frameLength() > 0)
            deliver(buffer);
        if (status != AudioConverter::OutputStatus::haveData)
            break;
    }
    // Packets are counted until the first frame appears, across batches. A few may rightly yield
    // nothing at the start, but more than silentPacketLimit means the format cannot be decoded
    // after all.
    if (m_decodedFrames == 0) {
        m_silentPackets += packetCount;
        if (m_silentPackets > silentPacketLimit)
            m_failure = Failure::unsupported();
    }
}

void StreamDecoder::deliver(const PCMBufferRef &buffer)
{
    // Counted even without a listener: the first frame ends the strict phase in feed() and
    // packetsArrived().
    m_decodedFrames += buffer->frameLength();
    // It waits seconds in the output's queue: without the room the converter was given to spare.
    buffer->shrinkToFit();
    if (onPCM)
        onPCM(buffer);
}
