#pragma once

// What the model uses of song recognition: a few seconds of mono audio in, a result out.
//
// This class itself recognizes nothing: every request answers at once that recognition is not
// available (no service is set up), so the automatic attempts stop. The recognition service
// derives from it.

#include "Velumora/Model/RecognitionResult.h"

#include <QList>

#include <functional>

class Recognizer {
public:
    using Done = std::function<void(const RecognitionResult &result)>;

    virtual ~Recognizer() = default;

    // Runs off the main thread; the callback runs once, on the main thread.
    virtual void recognize(const QList<float> &samples, double sampleRate, Done done)
    {
        (void)samples, (void)sampleRate;
        if (done)
            done(RecognitionResult::refused(QStringLiteral("no recognition service is set up")));
    }
};
