#pragma once

// The library self test: one whole save-and-read cycle of the listener's library through a model
// and the library store, in a folder of the caller's choice, on test settings of its own. It
// migrates the old favourites list, makes a folder, an own station with a picture and moves a
// catalog station into the folder, lets the deferred save happen, then reads the file and the
// picture back and compares them with what the model holds.

#include "VelumoraCore/StationCatalog.h"

#include <QString>
#include <QTextStream>

struct LibraryProbe {
    // The old favourites the settings start with; the second is moved into the new folder.
    static constexpr char firstFavorite[] = "ukrainian-radio";
    static constexpr char secondFavorite[] = "radio-promin";
    static constexpr char folderName[] = "Вечір";
    static constexpr char stationName[] = "Мій потік";

    // 0 when what was read equals what the model holds and the picture came back; 1 otherwise,
    // or without test settings.
    [[nodiscard]] static int run(const QString &folder, const StationCatalog &catalog, QTextStream &out);
};
