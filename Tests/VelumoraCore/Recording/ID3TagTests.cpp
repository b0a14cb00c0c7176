/*
 * Checks the bytes of the ID3v2.3 tag that ID3Tag::data builds from recording tags and a time
 * zone. The tests fill a RecordingTags, split the result into frames with framesOf(), and compare
 * frame order and payloads with literal bytes or with text decoded by textOf(). The last tests
 * work at the limit of the header's size field, where a cover is dropped and a title is cut; they
 * hold tags of about 256 MiB in memory.
 */
#include "Support/Bytes.h"
#include "Support/QtPrinters.h"
#include "VelumoraCore/Recording/ID3Tag.h"

#include <QList>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

struct Frame {
    QByteArray id;
    QByteArray payload;
};

// Frame lengths in version 2.3 are plain 32-bit numbers; the synchsafe form belongs to the tag
// header alone.
quint32 bigEndian32(const QByteArray &bytes, qsizetype at)
{
    return quint32(quint8(bytes[at])) << 24 | quint32(quint8(bytes[at + 1])) << 16 | quint32(quint8(bytes[at + 2])) << 8
           | quint32(quint8(bytes[at + 3]));
}

// The frames of a tag as an independent walk reads them; fails the test when the header's
// synchsafe size does not count the frames exactly.
QList<Frame> framesOf(const QByteArray &tag)
{
    QList<Frame> frames;
    EXPECT_TRUE(tag.startsWith(raw("ID3\x03\x00\x00")));
    // Four bytes of seven bits each, highest first. The size leaves out the 10 header bytes.
    const qint64 size = qint64(tag[6] & 0x7F) << 21 | qint64(tag[7] & 0x7F) << 14 | qint64(tag[8] & 0x7F) << 7 | qint64(tag[9] & 0x7F);
    EXPECT_EQ(size, tag.size() - 10);
    qsizetype at = 10;
    // A frame header is 10 bytes: id, length and two flag bytes. A length past the end is clipped
    // by mid() but still moves the position, so the check after the loop fails; padding after the
    // frames would fail as well.
    while (at + 10 <= tag.size()) {
        const quint32 length = bigEndian32(tag, at + 4);
        frames.append({tag.mid(at, 4), tag.mid(at + 10, length)});
        at += 10 + length;
    }
    EXPECT_EQ(at, tag.size());
    return frames;
}

QList<QByteArray> idsOf(const QList<Frame> &frames)
{
    QList<QByteArray> ids;
    for (const Frame &frame : frames)
        ids.append(frame.id);
    return ids;
}

// Gives the first frame with the id. A missing frame fails the test but still returns an empty
// payload, so the caller's other checks run.
QByteArray payloadOf(const QList<Frame> &frames, const char *id)
{
    for (const Frame &frame : frames)
        if (frame.id == id)
            return frame.payload;
    ADD_FAILURE() << "no frame " << id;
    return {};
}

// Expects encoding byte 1 and the little-endian byte order mark: 01 FF FE 41 00 is "A". The mark
// is skipped, so the rest is read in the machine's own order, which has to be little-endian.
// Copying with mid() also puts the 16-bit units at the start of a buffer instead of at an odd
// offset.
QString textOf(const QByteArray &payload)
{
    EXPECT_TRUE(payload.startsWith(raw("\x01\xFF\xFE")));
    const QByteArray text = payload.mid(3);
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(text.constData()), text.size() / 2);
}

const QTimeZone kyiv("Europe/Kyiv");
const QTimeZone utc = QTimeZone::utc();

RecordingTags tagsTitled(const QString &title)
{
    return RecordingTags{.title = title, .date = QDateTime(QDate(2026, 3, 7), QTime(9, 5, 7), utc)};
}

TEST(RecordingTags, StartWithTheProgramAsEncoderAndCompareEveryField)
{
    RecordingTags tags = tagsTitled(QStringLiteral("A"));
    EXPECT_EQ(tags.encoder, QStringLiteral("Velumora"));
    RecordingTags other = tags;
    EXPECT_EQ(other, tags);
    // A comment that is set but empty differs from one that is not set, and the two give different
    // tags.
    other.comment = QString();
    EXPECT_NE(other, tags);
    other = tags;
    other.encoder = QStringLiteral("x");
    EXPECT_NE(other, tags);
}

TEST(ID3Tag, BareTagsGiveFiveFramesAndATitleFrameOfFifteenBytes)
{
    const QByteArray tag = ID3Tag::data(tagsTitled(QStringLiteral("A")), utc);
    const QList<Frame> frames = framesOf(tag);
    EXPECT_EQ(idsOf(frames), (QList<QByteArray>{"TIT2", "TYER", "TDAT", "TIME", "TSSE"}));
    // Ten header bytes and a payload of five: the encoding, the byte order mark and one UTF-16
    // unit.
    EXPECT_EQ(tag.mid(10, 15), raw("TIT2\x00\x00\x00\x05\x00\x00\x01\xFF\xFE\x41\x00"));
    EXPECT_EQ(textOf(payloadOf(frames, "TSSE")), QStringLiteral("Velumora"));
}

TEST(ID3Tag, EveryFieldGivesItsFrameInOrder)
{
    RecordingTags tags = tagsTitled(QStringLiteral("Пісня 🎵"));
    tags.artist = QStringLiteral("Гурт");
    tags.album = QStringLiteral("Альбом");
    tags.comment = QStringLiteral("Радіо");
    tags.artwork = QByteArray("\xFF\xD8\xFF\xE0jpeg", 8);
    tags.encoder = QStringLiteral("Velumora 2");
    const QList<Frame> frames = framesOf(ID3Tag::data(tags, utc));
    EXPECT_EQ(idsOf(frames), (QList<QByteArray>{"TIT2", "TPE1", "TALB", "TYER", "TDAT", "TIME", "TSSE", "COMM", "APIC"}));
    EXPECT_EQ(textOf(payloadOf(frames, "TIT2")), QStringLiteral("Пісня 🎵"));
    // A character beyond the BMP is a surrogate pair in little-endian order.
    EXPECT_TRUE(payloadOf(frames, "TIT2").endsWith(raw("\x3C\xD8\xB5\xDF")));
    EXPECT_EQ(textOf(payloadOf(frames, "TPE1")), QStringLiteral("Гурт"));
    EXPECT_EQ(textOf(payloadOf(frames, "TALB")), QStringLiteral("Альбом"));
    EXPECT_EQ(textOf(payloadOf(frames, "TSSE")), QStringLiteral("Velumora 2"));
    // The language is followed by an empty description with its own byte order mark and two-byte
    // terminator, then a second mark and the text. The literal is split before "eng" because 'e'
    // would be read as part of the hex escape.
    EXPECT_EQ(payloadOf(frames, "COMM"), raw("\x01" "eng\xFF\xFE\x00\x00\xFF\xFE") + QByteArray("\x20\x04\x30\x04\x34\x04\x56\x04\x3E\x04", 10));
    // Encoding 0, the MIME type and its terminator, picture type 3 for the front cover, an empty
    // description, then the image bytes unchanged.
    EXPECT_EQ(payloadOf(frames, "APIC"), raw("\x00image/jpeg\x00\x03\x00") + *tags.artwork);
}

TEST(ID3Tag, EmptyOptionalFieldsStillGiveTheirFrames)
{
    // Null strings are assigned so that the optionals are set. Each text frame then consists of
    // the encoding and byte order mark alone, and no frame is left out.
    RecordingTags tags = tagsTitled(QString());
    tags.artist = QString();
    tags.album = QString();
    tags.comment = QString();
    const QList<Frame> frames = framesOf(ID3Tag::data(tags, utc));
    EXPECT_EQ(idsOf(frames), (QList<QByteArray>{"TIT2", "TPE1", "TALB", "TYER", "TDAT", "TIME", "TSSE", "COMM"}));
    EXPECT_EQ(payloadOf(frames, "TIT2"), raw("\x01\xFF\xFE"));
    EXPECT_EQ(payloadOf(frames, "TPE1"), raw("\x01\xFF\xFE"));
    EXPECT_EQ(payloadOf(frames, "COMM"), raw("\x01" "eng\xFF\xFE\x00\x00\xFF\xFE"));
}

TEST(ID3Tag, TheCoverIsLabelledPNGOnlyByThePNGSignature)
{
    // JPEG is the fallback label, even for a GIF or for too few bytes to recognise. An empty cover
    // that is set still gives a picture frame, with no data after its fields.
    const struct {
        const char *name;
        QByteArray artwork;
        QByteArray mime;
    } cases[] = {
        {"png", raw("\x89PNG\r\n\x1A\n...."), "image/png"},
        {"jpeg", raw("\xFF\xD8\xFF\xDB...."), "image/jpeg"},
        {"gif", raw("GIF89a...."), "image/jpeg"},
        {"three bytes of png", raw("\x89PN"), "image/jpeg"},
        {"empty", QByteArray(), "image/jpeg"},
    };
    for (const auto &c : cases) {
        RecordingTags tags = tagsTitled(QStringLiteral("A"));
        tags.artwork = c.artwork;
        const QList<Frame> frames = framesOf(ID3Tag::data(tags, utc));
        EXPECT_EQ(payloadOf(frames, "APIC"), '\0' + c.mime + raw("\x00\x03\x00") + c.artwork) << c.name;
    }
}

TEST(ID3Tag, TheDateFollowsTheTimeZoneGiven)
{
    // TDAT is day then month, and TIME is hours and minutes with the seconds dropped, so 23:59:59
    // gives 2359. The zone can change the year too: 22:30 UTC on 31 December is 00:30 on 1 January
    // in Kyiv. A null date gives zeros instead of dropping the frames.
    const struct {
        const char *name;
        QDateTime date;
        QTimeZone zone;
        QString year, dayMonth, time;
    } cases[] = {
        {"last minute of the year", QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59), kyiv), kyiv, "2026", "3112", "2359"},
        {"the same moment in UTC", QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59), kyiv), utc, "2026", "3112", "2159"},
        {"the same moment in Kyiv from UTC", QDateTime(QDate(2026, 12, 31), QTime(22, 30), utc), kyiv, "2027", "0101", "0030"},
        {"day before month", QDateTime(QDate(2026, 3, 7), QTime(9, 5), utc), utc, "2026", "0703", "0905"},
        {"no date", QDateTime(), utc, "0000", "0000", "0000"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        RecordingTags tags = tagsTitled(QStringLiteral("A"));
        tags.date = c.date;
        const QList<Frame> frames = framesOf(ID3Tag::data(tags, c.zone));
        EXPECT_EQ(textOf(payloadOf(frames, "TYER")), c.year);
        EXPECT_EQ(textOf(payloadOf(frames, "TDAT")), c.dayMonth);
        EXPECT_EQ(textOf(payloadOf(frames, "TIME")), c.time);
    }
}

TEST(ID3Tag, TheSizeIsSynchsafe)
{
    // The bare frames of title A come to 107 bytes; a JPEG frame adds 24 bytes and the picture.
    RecordingTags tags = tagsTitled(QStringLiteral("A"));
    // The frames come to 107 + 24 + 69 = 200 bytes, and 200 = 1 * 128 + 72 gives 01 48. A plain
    // number would be C8, so the case tells the two forms apart.
    tags.artwork = QByteArray(69, 'x');
    const QByteArray tag = ID3Tag::data(tags, utc);
    ASSERT_EQ(tag.size(), 210);
    EXPECT_EQ(tag.mid(6, 4), raw("\x00\x00\x01\x48"));
}

// The largest tag the header can count is 256 MiB of frames: a cover one byte larger than fits is
// left out, never written with a size that wraps (which would make readers take the audio for
// part of the tag, or the rest of the cover for audio).
TEST(ID3Tag, ACoverThatDoesNotFitInTheSizeFieldIsLeftOut)
{
    RecordingTags tags = tagsTitled(QStringLiteral("A"));
    tags.artist = QStringLiteral("B");
    // The artist "B" adds a frame of 15 bytes to the 107 of the bare tags. Both constants depend
    // on one-letter values and the default encoder, and must follow if those change.
    const qint64 textFrames = 107 + 15;
    const qint64 pictureOverhead = 24;

    // This cover fills the frames to the exact maximum, so all 28 bits of the size are set; the
    // trailing bytes checked below show that it was not cut.
    tags.artwork = QByteArray(ID3Tag::maximumFramesSize - textFrames - pictureOverhead, 'x');
    QByteArray tag = ID3Tag::data(tags, utc);
    ASSERT_EQ(tag.size(), 10 + ID3Tag::maximumFramesSize);
    EXPECT_EQ(tag.mid(6, 4), raw("\x7F\x7F\x7F\x7F"));
    EXPECT_EQ(tag.right(4), QByteArray("xxxx"));

    // With one byte more the whole picture frame goes, and the text frames stay as they were.
    tags.artwork->append('x');
    tag = ID3Tag::data(tags, utc);
    EXPECT_EQ(idsOf(framesOf(tag)), (QList<QByteArray>{"TIT2", "TPE1", "TYER", "TDAT", "TIME", "TSSE"}));
    EXPECT_EQ(tag.size(), 10 + textFrames);
}

TEST(ID3Tag, ATitleTooLongForTheSizeFieldIsCutToFit)
{
    // Each letter takes two bytes in UTF-16, so the title's text alone comes within a byte of the
    // limit, leaving no room for its header and the other frames.
    RecordingTags tags = tagsTitled(QString(ID3Tag::maximumFramesSize / 2, QChar(u'я')));
    tags.comment = QStringLiteral("c");
    const QByteArray tag = ID3Tag::data(tags, utc);
    const QList<Frame> frames = framesOf(tag);
    EXPECT_LE(tag.size() - 10, ID3Tag::maximumFramesSize);
    // The title gives up no more than it must: fewer than 8 bytes stay free. The comment frame,
    // which would need 22, is left out, while the date and encoder frames keep their room.
    EXPECT_GT(tag.size() - 10, ID3Tag::maximumFramesSize - 8);
    EXPECT_EQ(idsOf(frames), (QList<QByteArray>{"TIT2", "TYER", "TDAT", "TIME", "TSSE"}));
    EXPECT_EQ(textOf(payloadOf(frames, "TSSE")), QStringLiteral("Velumora"));
}

} // namespace
