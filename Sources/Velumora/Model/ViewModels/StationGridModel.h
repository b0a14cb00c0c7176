#pragma once

// The station grid screen: a flat list of stations (the search results, one genre's or one
// country's catalog stations), the criteria of its filter bar, and the stations left after them
// as the grid's rows. The criteria live here for as long as the screen does: a list that changes
// under them (the search results while the query changes) keeps them in force, and the bar stays
// shown while any is set.
//
//     StationGridModel { id: grid; model: root.model; source: StationGridModel.Search }
//     GridView { model: grid.shown }

#include "Velumora/Model/ViewModels/FilterBarChoices.h"
#include "Velumora/Model/ViewModels/FollowedModel.h"
#include "Velumora/Model/ViewModels/StationListModel.h"
#include "VelumoraCore/StationFilter.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class AppModel;

class StationGridModel : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE("Velumora/Model/AppModel.h")
    QML_ELEMENT

    Q_PROPERTY(AppModel *model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(Source source READ source WRITE setSource NOTIFY sourceChanged)
    // The tag or the country code of a genre's or a country's list.
    Q_PROPERTY(QString key READ key WRITE setKey NOTIFY sourceChanged)

    Q_PROPERTY(StationListModel *shown READ shown CONSTANT)
    Q_PROPERTY(int totalCount READ totalCount NOTIFY changed)
    Q_PROPERTY(int shownCount READ shownCount NOTIFY changed)
    Q_PROPERTY(bool showsFilterBar READ showsFilterBar NOTIFY changed)
    // The criteria; "" and 0 for none.
    Q_PROPERTY(QString countryCode READ countryCode NOTIFY changed)
    Q_PROPERTY(QString genre READ genre NOTIFY changed)
    Q_PROPERTY(int minimumBitrate READ minimumBitrate NOTIFY changed)
    Q_PROPERTY(bool hasCriteria READ hasCriteria NOTIFY changed)
    // [{value, label}] each, in menu order, after the menu's "all" item.
    Q_PROPERTY(QVariantList countryChoices READ countryChoices NOTIFY changed)
    Q_PROPERTY(QVariantList genreChoices READ genreChoices NOTIFY changed)
    Q_PROPERTY(QVariantList qualityChoices READ qualityChoices NOTIFY changed)
    Q_PROPERTY(bool showsCountryMenu READ showsCountryMenu NOTIFY changed)
    Q_PROPERTY(bool showsGenreMenu READ showsGenreMenu NOTIFY changed)
    Q_PROPERTY(bool showsQualityMenu READ showsQualityMenu NOTIFY changed)
    // What each menu shows as its current choice.
    Q_PROPERTY(QString countryLabel READ countryLabel NOTIFY changed)
    Q_PROPERTY(QString genreLabel READ genreLabel NOTIFY changed)
    Q_PROPERTY(QString qualityLabel READ qualityLabel NOTIFY changed)
    Q_PROPERTY(QString shownText READ shownText NOTIFY changed)
    // The search typed, without the blanks at its ends, for a Search grid; else empty.
    Q_PROPERTY(QString query READ query NOTIFY changed)

public:
    enum Source { Fixed, Search, Genre, Country };
    Q_ENUM(Source)

    explicit StationGridModel(QObject *parent = nullptr);

    [[nodiscard]] AppModel *model() const { return m_model; }
    void setModel(AppModel *model);
    [[nodiscard]] Source source() const { return m_source; }
    void setSource(Source source);
    [[nodiscard]] const QString &key() const { return m_key; }
    void setKey(const QString &key);
    // The full list of a Fixed grid.
    void setStations(const QList<Station> &stations);
    [[nodiscard]] const QList<Station> &stations() const { return m_all; }
    [[nodiscard]] const StationFilter &filter() const { return m_filter; }
    void setFilter(const StationFilter &filter);

    [[nodiscard]] StationListModel *shown() const { return m_shown; }
    [[nodiscard]] int totalCount() const { return int(m_all.size()); }
    [[nodiscard]] int shownCount() const { return m_shown->count(); }
    [[nodiscard]] bool showsFilterBar() const { return FilterBarChoices::showsBar(m_all.size(), m_filter); }
    [[nodiscard]] QString countryCode() const { return m_filter.countryCode.value_or(QString()); }
    [[nodiscard]] QString genre() const { return m_filter.genre.value_or(QString()); }
    [[nodiscard]] int minimumBitrate() const { return int(m_filter.minimumBitrate.value_or(0)); }
    [[nodiscard]] bool hasCriteria() const { return m_bar.hasCriteria; }
    [[nodiscard]] QVariantList countryChoices() const { return listed(m_bar.countries); }
    [[nodiscard]] QVariantList genreChoices() const { return listed(m_bar.genres); }
    [[nodiscard]] QVariantList qualityChoices() const { return listed(m_bar.qualities); }
    [[nodiscard]] bool showsCountryMenu() const { return m_bar.showsCountries; }
    [[nodiscard]] bool showsGenreMenu() const { return m_bar.showsGenres; }
    [[nodiscard]] bool showsQualityMenu() const { return m_bar.showsQualities; }
    [[nodiscard]] QString countryLabel() const;
    [[nodiscard]] QString genreLabel() const;
    [[nodiscard]] QString qualityLabel() const;
    [[nodiscard]] const QString &shownText() const { return m_bar.shownText; }
    [[nodiscard]] QString query() const;

    // Each sets one criterion; "" (0) takes it away.
    Q_INVOKABLE void setCountryCode(const QString &code);
    Q_INVOKABLE void setGenre(const QString &tag);
    Q_INVOKABLE void setMinimumBitrate(int kbits);
    // Every criterion at once.
    Q_INVOKABLE void resetFilters();

Q_SIGNALS:
    void modelChanged();
    void sourceChanged();
    void changed();

private:
    [[nodiscard]] static QVariantList listed(const QList<FilterBarChoices::Choice> &choices);
    [[nodiscard]] static QString labelOf(const QList<FilterBarChoices::Choice> &choices, const QString &value);
    void reload();
    void refresh();

    FollowedModel m_model;
    Source m_source = Fixed;
    QString m_key;
    QList<Station> m_all;
    StationFilter m_filter;
    FilterBarChoices m_bar;
    StationListModel *m_shown;
};
