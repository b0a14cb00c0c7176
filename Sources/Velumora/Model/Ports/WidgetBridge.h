#pragma once

// The program's side of the desktop widget's link; the model only holds it. The program's start
// attaches it when the link is available.
//
// This class itself receives and writes nothing; the real link derives from it.

class WidgetBridge {
public:
    virtual ~WidgetBridge() = default;

    // Begins to receive widget commands, observes the model and writes the first snapshot.
    virtual void start() {}
    // Writes a last snapshot that says the program is not running and nothing plays.
    virtual void stop() {}
};
