// The station directory's replies from arbitrary bytes: station records, countries, tags and the
// answer to a reported play. A station made of a record is one the program can offer and keep:
// an identifier of the directory's, http(s) streams, clean tags, and it reads back from the
// library's form as it was.
#include "VelumoraCore/Directory/RadioBrowser.h"
#include "VelumoraCore/Directory/RadioBrowserClickResult.h"
#include "VelumoraCore/Directory/RadioBrowserCountry.h"
#include "VelumoraCore/Directory/RadioBrowserList.h"
#include "VelumoraCore/Directory/RadioBrowserRecord.h"
#include "VelumoraCore/Directory/RadioBrowserTag.h"
#include "VelumoraCore/Graphemes.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QSet>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

bool isWeb(const QUrl &url)
{
    return (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) && !url.host().isEmpty();
}

// Holds one record to the rules for an offered station; a record that gives no station passes,
// since refusing it is a valid outcome.
void checkStation(const RadioBrowser::Record &record)
{
    const std::optional<Station> station = RadioBrowser::station(record);
    if (!station)
        return;
    if (!station->id.startsWith(QLatin1String(RadioBrowser::idPrefix)) || station->name.isEmpty() || station->streams.isEmpty())
        std::abort();
    // The sizeof counts the prefix's terminating NUL, so one is taken off before cutting; the rest
    // of the id must equal what uuid() reads back.
    if (RadioBrowser::uuid(*station) != station->id.mid(qsizetype(sizeof RadioBrowser::idPrefix - 1)))
        std::abort();
    for (const QUrl &stream : station->streams)
        if (!isWeb(stream))
            std::abort();
    if ((station->homepage && !isWeb(*station->homepage)) || (station->logo && !isWeb(*station->logo)))
        std::abort();
    // A set drops repeats, so a size that differs from the list's means a duplicate tag: three
    // tags with two alike give 2 against 3.
    if (station->tags.size() > RadioBrowser::maximumTags || QSet<QString>(station->tags.begin(), station->tags.end()).size() != station->tags.size())
        std::abort();
    // Length is counted in graphemes, so a letter with combining marks counts once. Comparing a
    // tag with its own lower case proves it was already lowered.
    for (const QString &tag : station->tags)
        if (tag.isEmpty() || graphemeCount(tag) > RadioBrowser::maximumTagLength || tag != tag.toLower() || RadioBrowser::isTechnical(tag))
            std::abort();
    // Writing the station to JSON and reading it must give an equal station, or saving it would
    // alter it.
    const Expected<Station, JsonError> kept = Station::fromJson(station->toJson());
    if (!kept || *kept != *station)
        std::abort();
}

} // namespace

// The same bytes are offered to each decoder in turn, and one that rejects them simply skips its
// block.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    if (const auto records = RadioBrowser::decodeList<RadioBrowser::Record>(bytes)) {
        // Every entry received is either decoded or counted as skipped: 5 received with 2 skipped
        // must leave 3 records, so none is lost silently.
        if (records->records.size() + records->skipped != records->received)
            std::abort();
        for (const RadioBrowser::Record &record : records->records) {
            checkStation(record);
            // Checked on the raw record, so identifiers are covered even when the record gives no
            // station.
            if (const std::optional<QString> uuid = RadioBrowser::canonicalUuid(record.stationuuid)) {
                static const QRegularExpression canonical(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));
                if (!canonical.match(*uuid).hasMatch())
                    std::abort();
            }
            (void)RadioBrowser::cleanTags(record.tags.value_or(QString()));
        }
    }
    // Only the offered countries are checked; the decoded list itself may hold empty codes or
    // counts of zero.
    if (const auto countries = RadioBrowser::decodeList<RadioBrowser::Country>(bytes)) {
        for (const RadioBrowser::Country &country : RadioBrowser::offeredCountries(countries->records))
            if (country.stationcount <= 0 || country.iso_3166_1.isEmpty())
                std::abort();
    }
    if (const auto tags = RadioBrowser::decodeList<RadioBrowser::Tag>(bytes)) {
        for (const RadioBrowser::Tag &tag : RadioBrowser::offeredTags(tags->records))
            if (RadioBrowser::notGenres().contains(tag.name))
                std::abort();
    }
    // Two layers are tested before the url is read: whether the reply was understood, then whether
    // it holds a result.
    if (const auto click = RadioBrowser::ClickResult::fromReply(bytes); click && *click)
        (void)(*click)->url;
    return 0;
}
