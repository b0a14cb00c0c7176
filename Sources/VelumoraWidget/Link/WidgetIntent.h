#pragma once

// The widget buttons' requests as commands: each has a new identifier and the time of the tap.
// No button ever sends "open".

#include "VelumoraCore/WidgetCommand.h"

#include <QString>

struct WidgetIntent {
    [[nodiscard]] static WidgetCommand togglePlayback();
    [[nodiscard]] static WidgetCommand playStation(const QString &station);
    [[nodiscard]] static WidgetCommand stepStation(bool forward);
};
