#pragma once

// Frames of spectrum levels for the views that move with the sound. While `live` (a station plays
// or buffers) it reads the meter about 30 times a second (10 where the processor draws the scene)
// and publishes `levels`; when playback stops it keeps reading for a settling time, so the bars
// fall back to rest while the meter lets its levels decay, and then it stops: with nothing playing
// it costs nothing.
//
// Every stop starts a full settling time of its own, so two quick stops never freeze the bars in
// mid-movement. Frames pause while the item is hidden or its window shows nothing (hidden,
// minimised, covered): the meter is not read meanwhile. All running live levels read on one shared
// clock, so the spectrum and a row's bars move in one frame of the window, not two.
//
//     LiveLevels {
//         id: liveLevels
//         live: ...            // playing or buffering
//         meter: ...           // a meter of its own; else the one ViewSetup gave the
//                              // engine; without either, fallbackLevels
//         SpectrumView { anchors.fill: parent; source: liveLevels }  // fed in C++, not through QML
//     }

#include "Velumora/Views/WindowExposure.h"

#include <QElapsedTimer>
#include <QList>
#include <QQuickItem>
#include <QTimer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>

class SpectrumMeter;
Q_DECLARE_OPAQUE_POINTER(SpectrumMeter *)

class LiveLevels : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(bool live
               READ live
               WRITE setLive
               NOTIFY liveChanged)
    // A SpectrumMeter pointer, which QML holds only as an opaque value; anything else is none.
    Q_PROPERTY(QVariant meter
               READ meterValue
               WRITE setMeterValue
               NOTIFY meterChanged)
    Q_PROPERTY(QList<float> fallbackLevels
               READ fallbackLevels
               WRITE setFallbackLevels
               NOTIFY fallbackLevelsChanged)
    Q_PROPERTY(QList<float> levels
               READ levels
               NOTIFY levelsChanged)
    Q_PROPERTY(bool running
               READ running
               NOTIFY runningChanged)

public:
    static constexpr std::chrono::milliseconds settlingTime{900};
    // Well under the limit of 60 frames a second: each frame costs the software renderer about a
    // millisecond of the main window's whole scene, and at 60 the program took more than twice
    // the CPU of a plain player.
    static constexpr std::chrono::milliseconds frameInterval{33};
    // Where the processor draws the scene (Qt Quick's software renderer), 10 frames a second: the
    // bars still move with the beat, and each frame costs the main thread about 2 ms however
    // little moves (it walks the whole scene, paints, and waits on the X server), so at 15 the
    // open window alone took more CPU than a whole plain player.
    static constexpr std::chrono::milliseconds softwareFrameInterval{100};
    // The interval for the scene graph of the window (none: of the windows to come).
    [[nodiscard]] static std::chrono::milliseconds frameIntervalFor(const QQuickWindow *window);

    // Where frame levels come from, given the frame's time in seconds since 1 January 2001.
    using LevelsSource = std::function<QList<float>(double time)>;

    explicit LiveLevels(QQuickItem *parent = nullptr);
    ~LiveLevels() override;

    [[nodiscard]] bool live() const { return m_live; }
    void setLive(bool live);
    [[nodiscard]] SpectrumMeter *meter() const { return m_meter; }
    void setMeter(SpectrumMeter *meter);
    [[nodiscard]] QVariant meterValue() const { return QVariant::fromValue(m_meter); }
    void setMeterValue(const QVariant &meter) { setMeter(meter.canConvert<SpectrumMeter *>() ? meter.value<SpectrumMeter *>() : nullptr); }
    [[nodiscard]] const QList<float> &fallbackLevels() const { return m_fallback; }
    void setFallbackLevels(const QList<float> &levels);
    [[nodiscard]] const QList<float> &levels() const { return m_levels; }
    [[nodiscard]] bool running() const { return m_running; }
    [[nodiscard]] bool settling() const { return m_settling.isValid(); }

    // For the owner: levels from elsewhere than a meter (before the meter, in tests).
    void setLevelsSource(LevelsSource source);
    // Tests shorten the settling time.
    void setSettlingTime(std::chrono::milliseconds time);

    // Whether frames run: while live, and while a settling time runs.
    [[nodiscard]] static bool runs(bool live, bool settling) { return live || settling; }
    // The frame time the meter expects: seconds since 1 January 2001.
    [[nodiscard]] static double frameTime();

Q_SIGNALS:
    void liveChanged();
    void meterChanged();
    void fallbackLevelsChanged();
    void levelsChanged();
    void runningChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    void frame();
    void startFrames();
    void stopFrames();
    void settled();
    void update();

    bool m_live = false;
    SpectrumMeter *m_meter = nullptr;
    // The QML engine's meter, looked up when frames start.
    SpectrumMeter *m_engineMeter = nullptr;
    LevelsSource m_source;
    QList<float> m_fallback;
    QList<float> m_levels;
    bool m_running = false;
    std::chrono::milliseconds m_settlingTime = settlingTime;
    // Valid while settling: since the latest stop.
    QElapsedTimer m_settling;
    // On the clock all live levels share, so that every view moves in the same frame.
    QMetaObject::Connection m_frames;
    QTimer m_settle;
    WindowExposure m_exposure;
};
