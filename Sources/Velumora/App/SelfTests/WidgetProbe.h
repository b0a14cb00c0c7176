#pragma once

// The widget link's self test: the program's side of every link to the desktop widget that it can
// test alone. The widget's nudge on the session bus comes back to the program; a snapshot of the
// listener's library is written to the shared folder as the program would write it at its end
// (unless the program runs: then its own snapshot is checked), and it decodes with every picture
// it names; and the widget program is installed beside this one.
//
// The snapshot is written only while this process holds the program's single-instance name, so
// a program starting meanwhile cannot write the same files at the same time. The model it is
// made from reads copies of the library and its pictures, on test settings: nothing of the
// listener's data or settings is changed but the widget's folder.

#include "VelumoraCore/StationCatalog.h"

#include <QString>
#include <QTextStream>

struct WidgetProbe {
    static constexpr char widgetProgram[] = "velumora-widget";

    // 0 when the nudge came back, the snapshot decodes with all its pictures and the widget
    // program is there; 1 otherwise, or without test settings.
    [[nodiscard]] static int run(const StationCatalog &catalog, QTextStream &out);
};
