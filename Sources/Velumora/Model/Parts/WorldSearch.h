#pragma once

// The world search: a station-name text, an optional country and genre, the directory's matching
// stations fetched page by page (60 a page), and the countries and genres offered as filters.
// Every change of the text searches after a quiet period of typing; a change of a filter
// searches at once. One job at a time: a new search cancels the one before it, and loading a
// further page while a search is pending is refused, so the newer search always owns the results.

#include "Velumora/Model/Ports/RadioBrowserClient.h"
#include "Velumora/Model/Parts/WorldFiltersModel.h"
#include "Velumora/Model/Parts/WorldStationsModel.h"
#include "Velumora/Model/Services/ServiceClock.h"
#include "VelumoraCore/Directory/RadioBrowserCountry.h"
#include "VelumoraCore/Directory/RadioBrowserQuery.h"
#include "VelumoraCore/Directory/RadioBrowserTag.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <memory>
#include <optional>

class WorldSearch : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The model owns the one world search.")

    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    // Empty for every country, every genre.
    Q_PROPERTY(QString countryCode READ countryCodeText WRITE setCountryCodeText NOTIFY countryCodeChanged)
    Q_PROPERTY(QString tag READ tagText WRITE setTagText NOTIFY tagChanged)
    Q_PROPERTY(Phase phase READ phase NOTIFY phaseChanged)
    // The failed search's message, empty otherwise.
    Q_PROPERTY(QString message READ message NOTIFY phaseChanged)
    Q_PROPERTY(bool canLoadMore READ canLoadMore NOTIFY canLoadMoreChanged)
    Q_PROPERTY(bool isLoadingMore READ isLoadingMore NOTIFY isLoadingMoreChanged)
    Q_PROPERTY(WorldStationsModel *results READ results CONSTANT)
    Q_PROPERTY(WorldFiltersModel *countryChoices READ countryChoices CONSTANT)
    Q_PROPERTY(WorldFiltersModel *genreChoices READ genreChoices CONSTANT)

public:
    // Capitalised: QML reads them as WorldSearch.Loading …
    enum class Phase { Idle, Loading, Loaded, Failed };
    Q_ENUM(Phase)

    static constexpr std::chrono::milliseconds quietPeriod {450};
    static constexpr int tagLimit = 80;

    // Without a client the search stays idle. The quiet period is timed on the clock.
    explicit WorldSearch(std::shared_ptr<RadioBrowserClient> client, ServiceClock &clock = ServiceClock::system(), QObject *parent = nullptr);
    ~WorldSearch() override;

    [[nodiscard]] const QString &text() const { return m_text; }
    void setText(const QString &text);
    [[nodiscard]] const std::optional<QString> &countryCode() const { return m_countryCode; }
    void setCountryCode(const std::optional<QString> &code);
    [[nodiscard]] const std::optional<QString> &tag() const { return m_tag; }
    void setTag(const std::optional<QString> &tag);
    [[nodiscard]] QString countryCodeText() const { return m_countryCode.value_or(QString()); }
    void setCountryCodeText(const QString &code);
    [[nodiscard]] QString tagText() const { return m_tag.value_or(QString()); }
    void setTagText(const QString &tag);

    [[nodiscard]] Phase phase() const { return m_phase; }
    [[nodiscard]] const QString &message() const { return m_message; }
    [[nodiscard]] const QList<Station> &stations() const { return m_results->stations(); }
    [[nodiscard]] bool canLoadMore() const { return m_canLoadMore; }
    [[nodiscard]] bool isLoadingMore() const { return m_isLoadingMore; }
    [[nodiscard]] const QList<RadioBrowser::Country> &countries() const { return m_countries; }
    [[nodiscard]] const QList<RadioBrowser::Tag> &tags() const { return m_tags; }
    // The query whose pages the results show.
    [[nodiscard]] const RadioBrowser::Query &query() const { return m_query; }
    [[nodiscard]] WorldStationsModel *results() const { return m_results; }
    [[nodiscard]] WorldFiltersModel *countryChoices() const { return m_countryChoices; }
    [[nodiscard]] WorldFiltersModel *genreChoices() const { return m_genreChoices; }

    // The first call with a client searches and loads the filter lists; later calls do nothing.
    Q_INVOKABLE void start();
    // Searches again at once with the current text and filters.
    Q_INVOKABLE void retry();
    // The next page of the listed results, appended without repeats. Refused while a page or a
    // search is loading, after a failed search, or when the last page was not full.
    Q_INVOKABLE void loadMore();
    // The first listed station with that identifier.
    [[nodiscard]] std::optional<Station> station(const QString &id) const;

    // The country picker's entries: the code upper-cased, named in the locale's language (the
    // directory's name when the locale has none), flag first, sorted as a file browser sorts.
    [[nodiscard]] static QList<WorldFiltersModel::Entry> countryEntries(const QList<RadioBrowser::Country> &countries, const QLocale &locale);
    [[nodiscard]] static QList<WorldFiltersModel::Entry> genreEntries(const QList<RadioBrowser::Tag> &tags);

    // Re-reads the pickers' labels (a new interface language).
    void refreshLabels();
    // The failure the listener reads, in the interface's language.
    [[nodiscard]] static QString failureMessage();

Q_SIGNALS:
    void textChanged();
    void countryCodeChanged();
    void tagChanged();
    void phaseChanged();
    void canLoadMoreChanged();
    void isLoadingMoreChanged();
    void countriesChanged();
    void tagsChanged();

private:
    enum class Job { none, search, page };

    void scheduleSearch(bool quiet);
    void sendSearch();
    void cancelJob();
    void setPhase(Phase phase, const QString &message = {});
    void setCanLoadMore(bool can);
    void setIsLoadingMore(bool loading);
    void setStations(const QList<Station> &stations);
    void loadFilterLists();

    std::shared_ptr<RadioBrowserClient> m_client;
    WorldStationsModel *m_results;
    WorldFiltersModel *m_countryChoices;
    WorldFiltersModel *m_genreChoices;

    QString m_text;
    std::optional<QString> m_countryCode;
    std::optional<QString> m_tag;
    Phase m_phase = Phase::Idle;
    QString m_message;
    bool m_canLoadMore = false;
    bool m_isLoadingMore = false;
    QList<RadioBrowser::Country> m_countries;
    QList<RadioBrowser::Tag> m_tags;

    bool m_started = false;
    RadioBrowser::Query m_query;
    // The one job slot: the quiet period or a request, and the generation that makes the answers
    // of every earlier job void.
    Job m_job = Job::none;
    RadioBrowser::Query m_pending;
    RadioBrowserClient::Ticket m_ticket = 0;
    quint64 m_generation = 0;
    ServiceClock *m_clock;
    RadioBrowserClient::Ticket m_listTicket = 0;
};
