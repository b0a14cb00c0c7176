#pragma once

// One way of recognizing a clip: a web service used with the listener's own token, or none. The
// recognizer chooses the backend; a backend only asks and reads the answer.

#include "Velumora/Model/Ports/Recognizer.h"
#include "Velumora/System/RecognitionClip.h"

#include <QString>

#include <functional>

class RecognitionBackend {
public:
    using Done = std::function<void(const RecognitionResult &result)>;

    virtual ~RecognitionBackend() = default;

    // "none", "audd".
    [[nodiscard]] virtual QString name() const = 0;
    // Whether it can ask anything at all.
    [[nodiscard]] virtual bool isConfigured() const = 0;
    // On the main thread; `done` is called once, on the main thread, unless the recognizer that
    // owns the backend goes away first.
    virtual void recognize(const RecognitionClip &clip, Done done) = 0;
};
