/*
 * Reads a playlist in one pass over its lines and returns either a master or a media document,
 * then picks from it what to play. parse carries state from a tag line to the address line that
 * follows, with attributes, readDouble, readInteger and resolve turning the pieces into values. An
 * unreadable number mostly becomes 0, while a sequence number out of range ends the whole parse.
 * preferredStream works on the lists of a master playlist and startIndex on a media playlist. No
 * function changes state that outlives its call.
 */
#include "VelumoraCore/Stream/HLS.h"

#include "VelumoraCore/Stream/Playlist.h"

#include <QChar>
#include <QStringList>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace {

using Playlist::trimmedBlanks;

// Lines at every line break (CR LF counts once), empty pieces dropped, each trimmed of blanks.
// A piece of blanks only survives as an empty line: it still counts as the first line.
QStringList splitLines(const QString &text)
{
    QStringList lines = Playlist::lines(text);
    for (QString &line : lines)
        line = trimmedBlanks(line);
    return lines;
}

// The ASCII text of a number, or nothing when it holds any other character.
std::optional<std::string> asciiText(QStringView text)
{
    std::string out;
    out.reserve(size_t(text.size()));
    for (QChar c : text) {
        // NUL is refused along with everything beyond ASCII, so the narrowing to char below loses
        // nothing.
        if (c.unicode() == 0 || c.unicode() > 0x7F)
            return std::nullopt;
        out.push_back(char(c.unicode()));
    }
    return out;
}

// Unlike Playlist::resolve, this accepts any scheme and leaves HTML entities alone. StrictMode
// refuses malformed text instead of repairing it, and an absolute reference comes out of
// resolved() without taking anything from base.
std::optional<QUrl> resolve(const QString &reference, const QUrl &base)
{
    const QString text = trimmedBlanks(reference);
    if (text.isEmpty())
        return std::nullopt;
    const QUrl relative(text, QUrl::StrictMode);
    if (!relative.isValid())
        return std::nullopt;
    const QUrl resolved = base.resolved(relative);
    if (!resolved.isValid() || resolved.isEmpty())
        return std::nullopt;
    return resolved;
}

// Lower-cases the text first, so callers compare with lower-case names only: "mp4a.40.2, FLAC"
// gives "mp4a.40.2" and "flac". Empty parts are skipped before the trimming, so a part made of
// blanks stays as an empty entry.
QStringList codecEntries(const QString &codecs)
{
    QStringList entries;
    const QStringList pieces = codecs.toLower().split(u',', Qt::SkipEmptyParts);
    for (const QString &piece : pieces)
        entries.append(trimmedBlanks(piece));
    return entries;
}

// a + b, or nothing when it leaves the range of sequence numbers that can still be stepped
// forward and backward by one.
std::optional<qint64> sequenceSum(qint64 a, qint64 b)
{
    qint64 sum = 0;
    // Signed overflow is undefined in C++, so it has to be detected by the addition itself and not
    // by looking at the sum afterwards.
    if (__builtin_add_overflow(a, b, &sum))
        return std::nullopt;
    if (sum == std::numeric_limits<qint64>::min() || sum == std::numeric_limits<qint64>::max())
        return std::nullopt;
    return sum;
}

} // namespace

namespace HLS {

// The whole text must be one number: "9.5" and "+9.5" read, "9.5s" and an empty text do not. The
// plus is skipped by hand, so a second sign has to be refused here, or "+-5" would read as -5.
std::optional<double> readDouble(QStringView text)
{
    auto ascii = asciiText(text);
    if (!ascii || ascii->empty())
        return std::nullopt;
    const char *first = ascii->data();
    const char *last = first + ascii->size();
    // from_chars has no leading plus; the playlist may write one.
    if (*first == '+') {
        ++first;
        if (first == last || *first == '+' || *first == '-')
            return std::nullopt;
    }
    double value = 0;
    // The general format takes exponents ("1e1" is 10) but no hexadecimal. It still accepts "inf"
    // and "nan", which is why the finite check below is needed.
    const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
    if (error != std::errc() || end != last || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// "+5" gives 5 and "-5" gives -5, while "+-5", "5.0" and values beyond 64 bits give nothing.
std::optional<qint64> readInteger(QStringView text)
{
    auto ascii = asciiText(text);
    if (!ascii || ascii->empty())
        return std::nullopt;
    const char *first = ascii->data();
    const char *last = first + ascii->size();
    const bool plus = *first == '+';
    if (plus)
        ++first;
    // One or more digits after the one optional sign, nothing else.
    const char *digits = (!plus && first != last && *first == '-') ? first + 1 : first;
    // After a skipped plus, digits still points at a following minus, so "+-5" fails here before
    // from_chars could accept it.
    if (digits == last || *digits < '0' || *digits > '9')
        return std::nullopt;
    qint64 value = 0;
    const auto [end, error] = std::from_chars(first, last, value, 10);
    if (error != std::errc() || end != last)
        return std::nullopt;
    return value;
}

// Entries starting with mp4a match by prefix because a profile follows the name; the other names
// must match whole. "mp4a.40.2" passes, "mp4a.40.2,avc1.4d401e" fails on its second entry, and an
// empty text has no entries and passes.
bool Variant::isAudioOnly() const
{
    if (!codecs)
        return true;
    static const QStringList audioCodecs{QStringLiteral("mp3"), QStringLiteral("ac-3"), QStringLiteral("ec-3"),
                                         QStringLiteral("opus"), QStringLiteral("flac"), QStringLiteral("fla")};
    const QStringList entries = codecEntries(*codecs);
    for (const QString &entry : entries)
        if (!entry.startsWith(QLatin1String("mp4a")) && !audioCodecs.contains(entry))
            return false;
    return true;
}

// Walks the text once, switching between key and value.
// BANDWIDTH=128000,CODECS="mp4a.40.2,mp4a.40.5" gives two entries, because the comma inside the
// quotes belongs to the value. When a name occurs twice, the later value wins.
QHash<QString, QString> attributes(const QString &text)
{
    QHash<QString, QString> map;
    QString key;
    QString value;
    bool readingKey = true;
    bool inQuotes = false;
    // Stores the attribute read so far, unless its name is blank, and resets all four variables so
    // that nothing leaks into the next one.
    auto endAttribute = [&] {
        const QString name = trimmedBlanks(key).toUpper();
        if (!name.isEmpty())
            map.insert(name, trimmedBlanks(value));
        key.clear();
        value.clear();
        inQuotes = false;
        readingKey = true;
    };
    for (QChar c : text) {
        if (readingKey) {
            if (c == u'=')
                readingKey = false;
            else if (c != u',')
                key.append(c);
        } else if (c == u'"') {
            // The quote only toggles the flag and is not appended, which is how values lose their
            // quotes.
            inQuotes = !inQuotes;
        } else if (c == u',' && !inQuotes) {
            endAttribute();
        } else {
            value.append(c);
        }
    }
    // The last attribute has no comma after it, so it is stored here; so is a value whose quote
    // was never closed.
    endAttribute();
    return map;
}

// A stream or segment tag waits in the pending variables until an address line uses it. With a
// media sequence of 100, two EXTINF tags and their addresses become segments 100 and 101. Unknown
// tags and comments are skipped.
std::optional<Document> parse(const QString &text, const QUrl &base)
{
    const QStringList lines = splitLines(text);
    // Only the beginning of the first line is compared, so text after the tag is allowed.
    if (lines.isEmpty() || !lines.first().toUpper().startsWith(QLatin1String("#EXTM3U")))
        return std::nullopt;

    QList<Variant> variants;
    QList<QUrl> audio;
    QList<Segment> segments;
    // Being optional, this tells a stream tag with an empty attribute list from no stream tag at
    // all.
    std::optional<QHash<QString, QString>> pendingAttributes;
    bool hasPendingDuration = false;
    double pendingDuration = 0;
    bool pendingDiscontinuity = false;
    double targetDuration = 0;
    qint64 mediaSequence = 0;
    bool ended = false;
    bool encrypted = false;
    bool fragmentedMP4 = false;
    bool media = false;

    for (const QString &line : lines) {
        if (line.isEmpty())
            continue;
        if (line.startsWith(u'#')) {
            const qsizetype colon = line.indexOf(u':');
            const QString name = (colon < 0 ? line : line.left(colon)).toUpper();
            const QString value = colon < 0 ? QString() : line.mid(colon + 1);
            if (name == QLatin1String("#EXT-X-STREAM-INF")) {
                pendingAttributes = attributes(value);
            } else if (name == QLatin1String("#EXT-X-MEDIA")) {
                const auto map = attributes(value);
                // Renditions without their own URI are left out. A default one goes to the front
                // because preferredStream takes the first; of several defaults, the last one read
                // leads.
                if (map.value(QStringLiteral("TYPE")) == QLatin1String("AUDIO") && map.contains(QStringLiteral("URI"))) {
                    if (auto url = resolve(map.value(QStringLiteral("URI")), base)) {
                        if (map.value(QStringLiteral("DEFAULT")) == QLatin1String("YES"))
                            audio.prepend(*url);
                        else
                            audio.append(*url);
                    }
                }
            } else if (name == QLatin1String("#EXT-X-TARGETDURATION")) {
                // An unreadable value becomes 0, which makes the end of parse derive the duration
                // from the segments.
                targetDuration = readDouble(value).value_or(0);
                media = true;
            } else if (name == QLatin1String("#EXT-X-MEDIA-SEQUENCE")) {
                mediaSequence = readInteger(value).value_or(0);
                media = true;
            } else if (name == QLatin1String("#EXTINF")) {
                // "9.009,Title" gives 9.009; the title is not kept.
                const QStringList pieces = value.split(u',', Qt::SkipEmptyParts);
                pendingDuration = pieces.isEmpty() ? 0 : readDouble(pieces.first()).value_or(0);
                hasPendingDuration = true;
                media = true;
            } else if (name == QLatin1String("#EXT-X-DISCONTINUITY")) {
                pendingDiscontinuity = true;
            } else if (name == QLatin1String("#EXT-X-ENDLIST")) {
                ended = true;
            } else if (name == QLatin1String("#EXT-X-KEY")) {
                const auto map = attributes(value);
                // One key with a method other than NONE marks the whole playlist, and a later NONE
                // does not clear the mark.
                if (map.contains(QStringLiteral("METHOD")) && map.value(QStringLiteral("METHOD")) != QLatin1String("NONE"))
                    encrypted = true;
            } else if (name == QLatin1String("#EXT-X-MAP")) {
                fragmentedMP4 = true;
            }
            continue;
        }

        const std::optional<QUrl> url = resolve(line, base);
        if (!url) {
            // The address is unusable, so its tags are dropped; otherwise the next address would
            // inherit them. A pending discontinuity stays and marks the next segment that is kept.
            pendingAttributes.reset();
            hasPendingDuration = false;
        } else if (pendingAttributes) {
            const auto &map = *pendingAttributes;
            qint64 bandwidth = 0;
            if (map.contains(QStringLiteral("AVERAGE-BANDWIDTH")))
                bandwidth = readInteger(map.value(QStringLiteral("AVERAGE-BANDWIDTH"))).value_or(0);
            else if (map.contains(QStringLiteral("BANDWIDTH")))
                bandwidth = readInteger(map.value(QStringLiteral("BANDWIDTH"))).value_or(0);
            std::optional<QString> codecs;
            if (map.contains(QStringLiteral("CODECS")))
                codecs = map.value(QStringLiteral("CODECS"));
            variants.append(Variant{*url, bandwidth, codecs});
            pendingAttributes.reset();
        } else if (hasPendingDuration) {
            // The segments stored so far serve as the offset, so this must run before the append.
            const auto sequence = sequenceSum(mediaSequence, segments.size());
            if (!sequence)
                return std::nullopt;
            segments.append(Segment{*url, pendingDuration, *sequence, pendingDiscontinuity});
            hasPendingDuration = false;
            pendingDiscontinuity = false;
        }
    }

    // The order decides mixed texts: one variant makes it a master playlist even if media tags
    // were seen, and audio renditions alone count only when there were none.
    if (!variants.isEmpty())
        return Document{MasterPlaylist{variants, audio}};
    if (media) {
        MediaPlaylist playlist;
        // Without a positive target the longest segment stands in: 4, 6 and 5 seconds give 6. With
        // no segments either, the default of MediaPlaylist remains.
        if (targetDuration > 0) {
            playlist.targetDuration = targetDuration;
        } else if (!segments.isEmpty()) {
            double longest = segments.first().duration;
            for (const Segment &segment : segments)
                longest = std::max(longest, segment.duration);
            playlist.targetDuration = longest;
        }
        playlist.mediaSequence = mediaSequence;
        playlist.segments = segments;
        playlist.ended = ended;
        playlist.encrypted = encrypted;
        playlist.fragmentedMP4 = fragmentedMP4;
        return Document{playlist};
    }
    if (!audio.isEmpty())
        return Document{MasterPlaylist{{}, audio}};
    return std::nullopt;
}

// A plain M3U list that merely starts with #EXTM3U gives false, since the detection also asks for
// a stream or media tag.
bool isPlaylist(const QString &text)
{
    return Playlist::kind(text, std::nullopt) == Playlist::Kind::hls;
}

// Each step runs only when the one before found nothing. Audio-only variants of 64000, 128000 and
// 900000 give the 128000 one; 600000 and 900000 alone give 600000. An unknown bandwidth is 0, so
// it passes the limit but loses to any higher one within it.
std::optional<QUrl> preferredStream(const QList<Variant> &variants, const QList<QUrl> &audio)
{
    // The first of the lowest (or highest) bandwidth among the variants that pass the filter.
    auto pick = [&](auto passes, bool highest) -> const Variant * {
        // Points into variants, so it is valid only while that list lives unchanged.
        const Variant *best = nullptr;
        for (const Variant &variant : variants) {
            if (!passes(variant))
                continue;
            if (!best || (highest ? variant.bandwidth > best->bandwidth : variant.bandwidth < best->bandwidth))
                best = &variant;
        }
        return best;
    };
    if (auto *v = pick([](const Variant &v) { return v.isAudioOnly() && v.bandwidth <= 512000; }, true))
        return v->url;
    if (auto *v = pick([](const Variant &v) { return v.isAudioOnly(); }, false))
        return v->url;
    if (!audio.isEmpty())
        return audio.first();
    if (auto *v = pick([](const Variant &) { return true; }, false))
        return v->url;
    return std::nullopt;
}

// 128500 gives 129. Values from 1 to 499 round to 0, which is a result and not the same as none.
std::optional<qint64> kilobits(qint64 bandwidth)
{
    if (bandwidth < 1)
        return std::nullopt;
    return qint64(std::llround(double(bandwidth) / 1000.0));
}

// Ten live segments give index 7. Two would give -1, which is raised to 0. An empty playlist also
// gives 0, which is then no valid index.
qsizetype startIndex(const MediaPlaylist &playlist)
{
    if (playlist.ended)
        return 0;
    return std::max<qsizetype>(playlist.segments.size() - 3, 0);
}

// The exact MP3 names must be tested before the mp4a prefix, which would otherwise report them as
// AAC. Entries without a name here are passed over, so "avc1.4d401e,mp4a.40.2" gives aac.
StreamCodec codec(const std::optional<QString> &codecs)
{
    const QStringList entries = codecEntries(codecs.value_or(QString()));
    for (const QString &entry : entries) {
        if (entry == QLatin1String("mp4a.40.34") || entry == QLatin1String("mp4a.69") || entry == QLatin1String("mp4a.6b")
            || entry == QLatin1String("mp3"))
            return StreamCodec::mp3;
        if (entry.startsWith(QLatin1String("mp4a")))
            return StreamCodec::aac;
        if (entry == QLatin1String("flac") || entry == QLatin1String("fla"))
            return StreamCodec::flac;
        if (entry == QLatin1String("opus"))
            return StreamCodec::opus;
    }
    return StreamCodec::unknown;
}

} // namespace HLS
