#pragma once

// The song-recognition self test: listens to a station silently for a while, decodes the stream
// itself to mono, hands the last 12 seconds to the recognizer the program uses (the service's
// address and the listener's token as the program finds them) and reports its answer. The
// settings are a copy of the listener's, so nothing of them changes.

#include "VelumoraCore/Station.h"
#include "VelumoraCore/StationCatalog.h"

#include <QString>
#include <QTextStream>

#include <chrono>
#include <optional>

struct RecognitionProbe {
    struct Settings {
        std::chrono::milliseconds answerWait{30000};
        // How long the token may take to come from the secret store.
        std::chrono::milliseconds tokenWait{3000};
    };

    // 0 for a match or a clean no-match; 1 for no station, too little sound, a refusal, a failure
    // or no answer in time, or without test settings.
    [[nodiscard]] static int run(const QString &stationID, double seconds, const StationCatalog &catalog, QTextStream &out);
    [[nodiscard]] static int run(const QString &stationID, double seconds, const StationCatalog &catalog, QTextStream &out,
                                 Settings settings);

    // The catalog's station, else an address with a scheme as a station named after its host
    // ("Stream" without one).
    [[nodiscard]] static std::optional<Station> station(const QString &stationID, const StationCatalog &catalog);
};
