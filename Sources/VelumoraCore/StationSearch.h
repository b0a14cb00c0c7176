#pragma once

// The search of a list of stations by words: a station is found when every word of the query,
// folded as TextFolding folds, is in its name, country code, tags or the further names the maker
// gives (its genres' and country's names in the interface's languages); those whose name alone
// holds every word come first, each group in the list's order. A query without words finds every
// station. The folded texts are made once, so that a search folds only the query.

#include "VelumoraCore/Station.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class StationSearch {
public:
    // What else a station is found by, beside its own texts.
    using FurtherNames = std::function<QStringList(const Station &station)>;

    explicit StationSearch(QList<Station> stations = {}, const FurtherNames &furtherNames = {});

    [[nodiscard]] const QList<Station> &stations() const { return m_stations; }
    [[nodiscard]] QList<Station> find(const QString &query) const;

private:
    // One folded buffer per kind of text, station i's text from starts[i] to starts[i + 1];
    // a blank between the texts, so that no match spans two stations.
    struct Texts {
        QString buffer;
        QList<qsizetype> starts;
        [[nodiscard]] QStringView of(qsizetype station) const;
    };

    QList<Station> m_stations;
    Texts m_names;
    Texts m_all;
};
