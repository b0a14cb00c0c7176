/*
 * Keeps one station search with its filters, results and paging state, and sends its requests
 * through the directory client. A changed text or filter goes through scheduleSearch, which voids
 * the job in hand, builds the pending query and sends it at once or after the quiet period;
 * loadMore uses the same job slot for a further page. Search and page answers carry the generation
 * they were sent under and are dropped once m_generation has moved on. The filter lists load apart
 * from that slot, so a new search leaves them alone.
 */
#include "Velumora/Model/Parts/WorldSearch.h"

#include "Velumora/Model/Genre.h"
#include "Velumora/Model/RegionName.h"
#include "VelumoraCore/Directory/RadioBrowser.h"

#include <QCollator>
#include <QCoreApplication>
#include <QLocale>

#include <algorithm>
#include <numeric>

// The clock is held by plain pointer, so it must outlive the search. QT_TRANSLATE_NOOP only marks
// its text for translators; the models receive it untranslated.
WorldSearch::WorldSearch(std::shared_ptr<RadioBrowserClient> client, ServiceClock &clock, QObject *parent)
    : QObject(parent),
      m_client(std::move(client)),
      m_results(new WorldStationsModel(this)),
      m_countryChoices(new WorldFiltersModel(QT_TRANSLATE_NOOP("Velumora", "Усі країни"), this)),
      m_genreChoices(new WorldFiltersModel(QT_TRANSLATE_NOOP("Velumora", "Усі жанри"), this)),
      m_clock(&clock)
{
}

WorldSearch::~WorldSearch()
{
    // Answers that arrive later find nobody.
    if (m_client) {
        // The client is shared and may live on, while the callbacks given to it hold a raw this.
        m_client->cancel(m_ticket);
        m_client->cancel(m_listTicket);
    }
}

void WorldSearch::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    Q_EMIT textChanged();
    scheduleSearch(true);
}

void WorldSearch::setCountryCode(const std::optional<QString> &code)
{
    if (code == m_countryCode)
        return;
    m_countryCode = code;
    Q_EMIT countryCodeChanged();
    scheduleSearch(false);
}

void WorldSearch::setTag(const std::optional<QString> &tag)
{
    if (tag == m_tag)
        return;
    m_tag = tag;
    Q_EMIT tagChanged();
    scheduleSearch(false);
}

void WorldSearch::setCountryCodeText(const QString &code)
{
    // The QML property is a plain string, so the empty string stands for no filter.
    setCountryCode(code.isEmpty() ? std::nullopt : std::optional<QString>(code));
}

void WorldSearch::setTagText(const QString &tag)
{
    setTag(tag.isEmpty() ? std::nullopt : std::optional<QString>(tag));
}

void WorldSearch::start()
{
    if (m_started || !m_client)
        return;
    // Set before scheduling, because scheduleSearch returns at once while it is false. A text or
    // filter set earlier was only stored, and the first query picks it up.
    m_started = true;
    scheduleSearch(false);
    loadFilterLists();
}

void WorldSearch::retry()
{
    scheduleSearch(false);
    // A country or tag list that did not load is asked for again, or its picker would stay
    // disabled for the session.
    if (m_started && m_client && m_listTicket == 0 && (m_countries.isEmpty() || m_tags.isEmpty()))
        loadFilterLists();
}

void WorldSearch::scheduleSearch(bool quiet)
{
    if (!m_started || !m_client)
        return;
    // Comes before m_job is set, as it empties the slot. The old results stay listed meanwhile,
    // and the occupied slot keeps loadMore from extending them.
    cancelJob();
    m_pending = RadioBrowser::Query {m_text, m_countryCode, m_tag, std::nullopt, 0, RadioBrowser::Query::pageSize};
    m_job = Job::search;
    setPhase(Phase::Loading);
    setIsLoadingMore(false);
    if (!quiet) {
        sendSearch();
        return;
    }
    // Each keystroke's wait ends; only the one no later change has voided sends.
    const quint64 generation = m_generation;
    // Typing at 0 ms and again at 200 ms leaves two timers: the one at 450 ms finds its generation
    // outdated, the one at 650 ms sends.
    m_clock->after(quietPeriod, this, [this, generation] {
        if (generation == m_generation)
            sendSearch();
    });
}

void WorldSearch::sendSearch()
{
    if (m_job != Job::search)
        return;
    // Raised before the call, since the callback may run inside it and compares against this
    // number.
    const quint64 generation = ++m_generation;
    const RadioBrowser::Query query = m_pending;
    m_ticket = m_client->search(query, [this, generation, query](const std::optional<RadioBrowserClient::Page> &page) {
        if (generation != m_generation)
            return;
        // The slot is freed before any signal goes out, so a phaseChanged handler can already call
        // loadMore.
        m_job = Job::none;
        m_ticket = 0;
        if (page) {
            m_query = query;
            setStations(page->stations);
            // A full page suggests more. With a limit of 60, 60 fetched turns the flag on and 59
            // turns it off; a total of exactly 60 costs one further, empty page.
            setCanLoadMore(page->fetched == query.limit);
            setPhase(Phase::Loaded);
        } else {
            setStations({});
            setCanLoadMore(false);
            setPhase(Phase::Failed, failureMessage());
        }
    });
    // An answer given within the call has already emptied the slot.
    if (m_generation != generation || m_job == Job::none)
        m_ticket = 0;
}

void WorldSearch::loadMore()
{
    // While a search is pending its results are the ones that count: a page of the old query
    // would be appended to them.
    if (!m_canLoadMore || m_isLoadingMore || !m_client || m_job != Job::none || m_phase != Phase::Loaded)
        return;
    setIsLoadingMore(true);
    const RadioBrowser::Query next = m_query.next();
    m_job = Job::page;
    const quint64 generation = ++m_generation;
    m_ticket = m_client->search(next, [this, generation, next](const std::optional<RadioBrowserClient::Page> &page) {
        if (generation != m_generation)
            return;
        m_job = Job::none;
        m_ticket = 0;
        // A failed page changes neither m_query nor m_canLoadMore, so the next loadMore asks for
        // the same page again.
        if (page) {
            m_query = next;
            QList<Station> stations = m_results->stations();
            QSet<QString> listed;
            for (const Station &station : std::as_const(stations))
                listed.insert(station.id);
            // Ids join the set as they are appended, so repeats inside the page are dropped as
            // well: a, b listed plus b, c, c gives a, b, c.
            for (const Station &station : page->stations)
                if (!listed.contains(station.id)) {
                    listed.insert(station.id);
                    stations.append(station);
                }
            setStations(stations);
            setCanLoadMore(page->fetched == next.limit);
        }
        setIsLoadingMore(false);
    });
    // Without this, the assignment above would put back the ticket that a callback run inside the
    // call had cleared.
    if (m_generation != generation || m_job == Job::none)
        m_ticket = 0;
}

void WorldSearch::cancelJob()
{
    if (m_ticket != 0)
        m_client->cancel(m_ticket);
    m_ticket = 0;
    // A search still in its quiet period has no ticket to cancel; only this step stops it.
    ++m_generation;
    if (m_job == Job::page)
        setIsLoadingMore(false);
    m_job = Job::none;
}

std::optional<Station> WorldSearch::station(const QString &id) const
{
    for (const Station &station : m_results->stations())
        if (station.id == id)
            return station;
    return std::nullopt;
}

void WorldSearch::loadFilterLists()
{
    m_listTicket = m_client->countries([this](const std::optional<QList<RadioBrowser::Country>> &countries) {
        m_listTicket = 0;
        const QList<RadioBrowser::Country> offered = RadioBrowser::offeredCountries(countries.value_or(QList<RadioBrowser::Country>()));
        if (offered != m_countries) {
            m_countries = offered;
            Q_EMIT countriesChanged();
        }
        m_countryChoices->setEntries(countryEntries(m_countries, QLocale()));
        // The tags are asked for once the countries have answered, even with a failure.
        m_listTicket = m_client->tags(tagLimit, [this](const std::optional<QList<RadioBrowser::Tag>> &tags) {
            m_listTicket = 0;
            const QList<RadioBrowser::Tag> offered = RadioBrowser::offeredTags(tags.value_or(QList<RadioBrowser::Tag>()));
            if (offered != m_tags) {
                m_tags = offered;
                Q_EMIT tagsChanged();
            }
            m_genreChoices->setEntries(genreEntries(m_tags));
        });
    });
}

void WorldSearch::refreshLabels()
{
    m_countryChoices->setEntries(countryEntries(m_countries, QLocale()));
    m_genreChoices->setEntries(genreEntries(m_tags));
    // The stored message is already translated, so it is fetched anew; setPhase signals because
    // the text differs although the phase does not.
    if (m_phase == Phase::Failed)
        setPhase(Phase::Failed, failureMessage());
}

QString WorldSearch::failureMessage()
{
    return QCoreApplication::translate("Velumora", "Radio Browser не відповідає");
}

QList<WorldFiltersModel::Entry> WorldSearch::countryEntries(const QList<RadioBrowser::Country> &countries, const QLocale &locale)
{
    QList<WorldFiltersModel::Entry> entries;
    QStringList names;
    for (const RadioBrowser::Country &country : countries) {
        const QString code = country.iso_3166_1.toUpper();
        names.append(RegionName::in(code, locale.name()).value_or(country.name));
        Station flagged;
        flagged.countryCode = code;
        const QString flag = flagged.flag().value_or(QStringLiteral("🏳️"));
        entries.append({code, flag + u' ' + names.last()});
    }
    QCollator collator(locale);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Positions are sorted rather than entries, so the bare names decide and not the labels, which
    // begin with a flag. Names Ukraine, Austria give the order 1, 0; equal names keep their given
    // order.
    QList<qsizetype> order(entries.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return collator.compare(names[a], names[b]) < 0; });
    QList<WorldFiltersModel::Entry> sorted;
    for (qsizetype i : order)
        sorted.append(entries[i]);
    return sorted;
}

QList<WorldFiltersModel::Entry> WorldSearch::genreEntries(const QList<RadioBrowser::Tag> &tags)
{
    QList<WorldFiltersModel::Entry> entries;
    for (const RadioBrowser::Tag &tag : tags)
        entries.append({tag.name, Genre::name(tag.name)});
    return entries;
}

void WorldSearch::setPhase(Phase phase, const QString &message)
{
    if (phase == m_phase && message == m_message)
        return;
    m_phase = phase;
    m_message = message;
    Q_EMIT phaseChanged();
}

void WorldSearch::setCanLoadMore(bool can)
{
    if (can == m_canLoadMore)
        return;
    m_canLoadMore = can;
    Q_EMIT canLoadMoreChanged();
}

void WorldSearch::setIsLoadingMore(bool loading)
{
    if (loading == m_isLoadingMore)
        return;
    m_isLoadingMore = loading;
    Q_EMIT isLoadingMoreChanged();
}

void WorldSearch::setStations(const QList<Station> &stations)
{
    m_results->setStations(stations);
}
