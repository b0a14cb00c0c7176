/*
 * Narrows a list of stations by the criteria that are set, all of which must hold, and works out
 * which choices are worth offering for a list. The country and genre choices go through ranked,
 * which borrows the order of StationCatalog::counted and drops the counts. An unset criterion lets
 * every station through.
 */
#include "VelumoraCore/StationFilter.h"

#include "VelumoraCore/StationCatalog.h"

#include <QHashFunctions>

bool StationFilter::isActive() const
{
    // This asks whether values are present, not what they are: a minimumBitrate of 0 still counts
    // as active.
    return countryCode || genre || minimumBitrate;
}

bool StationFilter::matches(const Station &station) const
{
    if (countryCode && station.countryCode != countryCode)
        return false;
    if (genre && !station.tags.contains(*genre))
        return false;
    if (minimumBitrate && station.bitrate.value_or(0) < *minimumBitrate)
        return false;
    return true;
}

QList<Station> StationFilter::apply(const QList<Station> &stations) const
{
    if (!isActive())
        return stations;
    QList<Station> result;
    for (const Station &station : stations)
        if (matches(station))
            result.append(station);
    return result;
}

QStringList StationFilter::ranked(const QStringList &texts)
{
    QStringList result;
    for (const auto &[text, count] : StationCatalog::counted(texts))
        result.append(text);
    return result;
}

QStringList StationFilter::countries(const QList<Station> &stations)
{
    QStringList codes;
    for (const Station &station : stations)
        if (station.countryCode)
            codes.append(*station.countryCode);
    return ranked(codes);
}

QStringList StationFilter::genres(const QList<Station> &stations)
{
    QStringList tags;
    for (const Station &station : stations)
        tags.append(station.tags);
    return ranked(tags);
}

QList<qint64> StationFilter::bitrateSteps(const QList<Station> &stations, const QList<qint64> &steps)
{
    QList<qint64> result;
    for (qint64 step : steps) {
        qsizetype kept = 0;
        for (const Station &station : stations)
            if (station.bitrate.value_or(0) >= step)
                ++kept;
        // With bitrates 64, 128 and none, step 64 keeps two of three and is offered, while 0 keeps
        // all and 192 keeps none. An empty list yields no steps.
        if (kept > 0 && kept < stations.size())
            result.append(step);
    }
    return result;
}

size_t qHash(const StationFilter &filter, size_t seed)
{
    auto add = [&seed](const auto &value) {
        // Presence is hashed before the value, so that an unset criterion and one set to an empty
        // text feed different input to the hash.
        seed = qHashMulti(seed, value.has_value());
        if (value)
            seed = qHashMulti(seed, *value);
    };
    add(filter.countryCode);
    add(filter.genre);
    add(filter.minimumBitrate);
    return seed;
}
