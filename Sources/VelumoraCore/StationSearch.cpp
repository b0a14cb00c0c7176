/*
 * Searches one long folded text rather than each station's fields in turn. The constructor builds
 * two such texts, names alone and everything searchable; find lets the longest query word pick
 * candidates from the full text, checks the remaining words against each candidate, and then uses
 * the name text to decide which hits go first. A station has the same index in m_stations and in
 * both lists of starts, so the three must stay in step.
 */
#include "VelumoraCore/StationSearch.h"

#include "VelumoraCore/TextFolding.h"

#include <QStringMatcher>

#include <algorithm>

namespace {

QStringList queryWords(const QString &folded)
{
    QStringList words;
    qsizetype start = -1;
    // The loop runs one step past the end, where the end counts as a blank, so that a word
    // reaching the end of the query is closed too.
    for (qsizetype i = 0; i <= folded.size(); ++i) {
        const bool blank = i == folded.size() || folded.at(i).isSpace();
        if (blank && start >= 0) {
            words.append(folded.mid(start, i - start));
            start = -1;
        } else if (!blank && start < 0) {
            start = i;
        }
    }
    return words;
}

bool holdsAll(QStringView text, const QList<QStringMatcher> &matchers)
{
    return std::all_of(matchers.cbegin(), matchers.cend(), [&](const QStringMatcher &matcher) { return matcher.indexIn(text) >= 0; });
}

} // namespace

QStringView StationSearch::Texts::of(qsizetype station) const
{
    return QStringView(buffer).sliced(starts[station], starts[station + 1] - starts[station]);
}

StationSearch::StationSearch(QList<Station> stations, const FurtherNames &furtherNames) : m_stations(std::move(stations))
{
    m_names.starts.reserve(m_stations.size() + 1);
    m_all.starts.reserve(m_stations.size() + 1);
    for (const Station &station : std::as_const(m_stations)) {
        m_names.starts.append(m_names.buffer.size());
        TextFolding::appendFolded(station.name, m_names.buffer);
        // Query words hold no blanks, so this closing blank stops a word from matching across two
        // neighbouring names.
        m_names.buffer += u' ';

        m_all.starts.append(m_all.buffer.size());
        TextFolding::appendFolded(station.name, m_all.buffer);
        if (station.countryCode) {
            m_all.buffer += u' ';
            TextFolding::appendFolded(*station.countryCode, m_all.buffer);
        }
        for (const QString &tag : station.tags) {
            m_all.buffer += u' ';
            TextFolding::appendFolded(tag, m_all.buffer);
        }
        if (furtherNames)
            for (const QString &name : furtherNames(station)) {
                m_all.buffer += u' ';
                TextFolding::appendFolded(name, m_all.buffer);
            }
        m_all.buffer += u' ';
    }
    // One closing start beyond the last station lets starts[station + 1] serve as the end of every
    // station, the last included.
    m_names.starts.append(m_names.buffer.size());
    m_all.starts.append(m_all.buffer.size());
    m_names.buffer.squeeze();
    m_all.buffer.squeeze();
}

QList<Station> StationSearch::find(const QString &query) const
{
    QStringList words = queryWords(TextFolding::fold(query));
    if (words.isEmpty())
        return m_stations;
    // The longest word is likely the rarest: it picks the candidates, the others check them.
    std::stable_sort(words.begin(), words.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    QList<QStringMatcher> matchers;
    // Both the query and the buffers are already folded, so an exact comparison is enough.
    for (const QString &word : std::as_const(words))
        matchers.append(QStringMatcher(word, Qt::CaseSensitive));

    QList<qsizetype> matches;
    const QStringView all(m_all.buffer);
    const QList<qsizetype> &starts = m_all.starts;
    qsizetype station = 0;
    for (qsizetype at = matchers.first().indexIn(all, 0); at >= 0; at = matchers.first().indexIn(all, starts[station + 1])) {
        // The station holding a hit is the one before the first start beyond it: with starts 0,
        // 10, 25, 40 a hit at 12 belongs to station 1. The next search begins at 25, so a station
        // is listed once however often the word occurs in it, and the matches stay in list order.
        station = std::upper_bound(starts.cbegin() + station, starts.cend(), at) - starts.cbegin() - 1;
        matches.append(station);
        if (station + 1 >= starts.size() - 1)
            break;
    }
    const QList<QStringMatcher> others = matchers.mid(1);
    matches.removeIf([&](qsizetype i) { return !holdsAll(m_all.of(i), others); });

    QList<Station> byName;
    QList<Station> rest;
    for (qsizetype i : std::as_const(matches))
        (holdsAll(m_names.of(i), matchers) ? byName : rest).append(m_stations.at(i));
    return byName + rest;
}
