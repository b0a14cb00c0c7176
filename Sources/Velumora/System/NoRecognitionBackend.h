#pragma once

// The backend while no recognition service is set up: every request is refused as not
// configured, so that automatic attempts stop and the listener is told what to do. It never says
// it found nothing, as it asked nobody.

#include "Velumora/System/RecognitionBackend.h"

class NoRecognitionBackend final : public RecognitionBackend {
public:
    static constexpr char details[] = "not configured";

    [[nodiscard]] QString name() const override { return QStringLiteral("none"); }
    [[nodiscard]] bool isConfigured() const override { return false; }
    void recognize(const RecognitionClip &clip, Done done) override;
};
