#pragma once

// What the model uses of song recognition: a few seconds of mono audio in, a result out; and
// whether a recognition service is set up, with the listener's token for it.
//
// This class itself recognizes nothing: every request answers at once that recognition is not
// available (no service is set up), so the automatic attempts stop. The recognition service
// derives from it.

#include "Velumora/Model/RecognitionResult.h"

#include <QList>
#include <QString>
#include <QUrl>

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

    // Whether a service is set up to ask; automatic recognition runs only then.
    [[nodiscard]] virtual bool isConfigured() const { return false; }
    // Where the listener gets a token for the service; empty when there is nothing to set up.
    [[nodiscard]] virtual QUrl tokenPage() const { return {}; }
    // Keeps the listener's token for the service (empty forgets it); false when the text cannot be
    // a token, and then nothing changes.
    virtual bool setToken(const QString &token)
    {
        (void)token;
        return false;
    }
    // Called on the main thread after isConfigured() may have changed, or a new token was taken.
    std::function<void()> onConfigurationChanged;
};
