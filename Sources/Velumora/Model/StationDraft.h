#pragma once

// The editable form of one station, as the station editor's fields hold it while the user types;
// it checks itself and turns into the station that saving produces. A plain value.

#include "VelumoraCore/Station.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <optional>

struct StationDraft {
    QUuid id = QUuid::createUuid(); // fresh for every draft; names the editor's sheet
    std::optional<QString> stationID {}; // the station being edited; absent for a new one
    QString name {};
    QStringList streams {QString()}; // one line per address, as typed
    QString homepage {};
    std::optional<QString> countryCode {};
    std::optional<QString> genre {};
    std::optional<QUuid> folder {}; // where a new station goes; absent for the top level

    // A blank draft; with an address, its one line is the address and its name the address's host.
    explicit StationDraft(const std::optional<QUuid> &folder = std::nullopt, const std::optional<QUrl> &stream = std::nullopt);
    // A draft of an existing station.
    [[nodiscard]] static StationDraft editing(const Station &station);

    bool operator==(const StationDraft &) const = default;

    // The usable addresses: trimmed lines that parse, that name a stream, first occurrence of each
    // trimmed text only.
    [[nodiscard]] QList<QUrl> validStreams() const;
    [[nodiscard]] bool canSave() const;
    // The station that saving produces, keeping what the editor does not show of the replaced one.
    [[nodiscard]] Station station(const std::optional<Station> &replacing) const;
};
