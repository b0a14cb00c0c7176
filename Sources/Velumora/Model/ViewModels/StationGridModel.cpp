/*
 * Holds a full list of stations, a filter and what the two yield together. reload() reads the full
 * list from the followed model according to source and key, while setStations() takes it ready
 * made. Both end in refresh(), as does setFilter(); it filters the list, hands the result to the
 * row model, rebuilds the filter bar and then emits changed(). The label methods and query() work
 * their text out on each read from that state.
 */
#include "Velumora/Model/ViewModels/StationGridModel.h"

#include "Velumora/Model/AppModel.h"
#include "Velumora/Model/Genre.h"
#include "Velumora/Model/Parts/Navigation.h"
#include "Velumora/Model/Parts/StationLibrary.h"
#include "Velumora/Model/ViewModels/CountryLabels.h"

#include <QCoreApplication>

StationGridModel::StationGridModel(QObject *parent) : QObject(parent), m_shown(new StationListModel(this)) {}

void StationGridModel::setModel(AppModel *model)
{
    if (!m_model.follow(model))
        return;
    // Only a Search list depends on the text typed. changed(), which reload() ends in, is also the
    // notify signal of query, so the shown query follows the typing even when the results stay the
    // same.
    m_model.connect({&Navigation::searchTextChanged}, this, [this] {
        if (m_source == Search)
            reload();
    });
    // retranslate() is needed besides refresh(): with the same stations the row model's
    // setStations() returns early, and the subtitles would stay in the former language.
    m_model.connect({&AppModel::languageChanged}, this, [this] {
        m_shown->retranslate();
        refresh();
    });
    reload();
    Q_EMIT modelChanged();
}

void StationGridModel::setSource(Source source)
{
    if (m_source == source)
        return;
    m_source = source;
    Q_EMIT sourceChanged();
    reload();
}

void StationGridModel::setKey(const QString &key)
{
    if (m_key == key)
        return;
    m_key = key;
    // Shared by source and key, and sent before the reload: a handler that reads the stations here
    // still gets the old list, and changed() follows with the new one.
    Q_EMIT sourceChanged();
    reload();
}

void StationGridModel::setStations(const QList<Station> &stations)
{
    // With the source Fixed, reload() returns early, so a later change of model or key doesn't
    // overwrite the list given here.
    m_source = Fixed;
    m_all = stations;
    refresh();
}

void StationGridModel::reload()
{
    if (m_source == Fixed)
        return;
    if (!m_model) {
        m_all.clear();
    } else {
        switch (m_source) {
        case Search: m_all = m_model->library()->searchResults(); break;
        case Genre: m_all = m_model->catalog().stationsTaggedWith(m_key); break;
        case Country: m_all = m_model->catalog().stationsInCountry(m_key); break;
        case Fixed: break;
        }
    }
    refresh();
}

void StationGridModel::setFilter(const StationFilter &filter)
{
    if (m_filter == filter)
        return;
    m_filter = filter;
    refresh();
}

void StationGridModel::refresh()
{
    // Filters the full list, not the rows now shown, so loosening a criterion brings stations
    // back.
    const QList<Station> shown = m_filter.apply(m_all);
    m_shown->setStations(shown);
    m_bar = FilterBarChoices::make(m_all, shown.size(), m_filter);
    Q_EMIT changed();
}

void StationGridModel::setCountryCode(const QString &code)
{
    StationFilter next = m_filter;
    next.countryCode = code.isEmpty() ? std::nullopt : std::optional<QString>(code);
    setFilter(next);
}

void StationGridModel::setGenre(const QString &tag)
{
    StationFilter next = m_filter;
    next.genre = tag.isEmpty() ? std::nullopt : std::optional<QString>(tag);
    setFilter(next);
}

void StationGridModel::setMinimumBitrate(int kbits)
{
    StationFilter next = m_filter;
    // Zero and negative values both mean no lower limit; 128 is stored as 128.
    next.minimumBitrate = kbits <= 0 ? std::nullopt : std::optional<qint64>(kbits);
    setFilter(next);
}

void StationGridModel::resetFilters()
{
    setFilter({});
}

QVariantList StationGridModel::listed(const QList<FilterBarChoices::Choice> &choices)
{
    QVariantList list;
    for (const FilterBarChoices::Choice &choice : choices)
        list << QVariantMap{{QStringLiteral("value"), choice.value}, {QStringLiteral("label"), choice.label}};
    return list;
}

// An empty result means the value isn't among the choices; countryLabel() relies on that to build
// the label itself.
QString StationGridModel::labelOf(const QList<FilterBarChoices::Choice> &choices, const QString &value)
{
    for (const FilterBarChoices::Choice &choice : choices)
        if (choice.value == value)
            return choice.label;
    return {};
}

// A chosen value the list no longer offers still shows by its own name.
QString StationGridModel::countryLabel() const
{
    if (!m_filter.countryCode)
        return QCoreApplication::translate("Velumora", "Усі країни");
    const QString label = labelOf(m_bar.countries, *m_filter.countryCode);
    return label.isEmpty() ? CountryLabels::flag(*m_filter.countryCode) + QLatin1Char(' ') + CountryLabels::name(*m_filter.countryCode) : label;
}

QString StationGridModel::genreLabel() const
{
    if (!m_filter.genre)
        return QCoreApplication::translate("Velumora", "Усі жанри");
    return Genre::name(*m_filter.genre);
}

QString StationGridModel::qualityLabel() const
{
    if (!m_filter.minimumBitrate)
        return QCoreApplication::translate("Velumora", "Будь-яка якість");
    return QCoreApplication::translate("Velumora", "Від %1 кбіт/с").arg(*m_filter.minimumBitrate);
}

QString StationGridModel::query() const
{
    return m_source == Search && m_model ? m_model->navigation()->searchText().trimmed() : QString();
}
