#pragma once

// The sleep timer: off, waiting for the title on air to change, or pausing at a set time after a
// fade of the volume.

#include <QDateTime>
#include <QObject>

class SleepTimer {
    Q_GADGET
    Q_PROPERTY(Case kind READ kind)
    Q_PROPERTY(QDateTime end READ end)
    Q_PROPERTY(double fade READ fade)
    Q_PROPERTY(bool isOn READ isOn)

public:
    enum Case : quint8 { until, off, afterTrack };
    Q_ENUM(Case)

    SleepTimer(Case value = off) : m_case(value) {}
    // Pauses at the end; the volume falls during the last fade seconds.
    [[nodiscard]] static SleepTimer untilTime(const QDateTime &end, double fade);

    [[nodiscard]] Case kind() const { return m_case; }
    // The end and the fade of an until timer; null and 0 otherwise.
    [[nodiscard]] const QDateTime &end() const { return m_end; }
    [[nodiscard]] double fade() const { return m_fade; }
    [[nodiscard]] bool isOn() const { return m_case != off; }

    bool operator==(const SleepTimer &) const = default;

private:
    Case m_case;
    QDateTime m_end;
    double m_fade = 0;
};
