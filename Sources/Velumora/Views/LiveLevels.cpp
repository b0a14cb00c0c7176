#include "Velumora/Views/LiveLevels.h"

#include "Velumora/Audio/SpectrumMeter.h"
#include "Velumora/Views/ViewSetup.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>

namespace {

// 1 January 2001, 00:00 UTC, in seconds since 1970.
constexpr double referenceDate = 978307200.0;

// The one frame clock of every running LiveLevels: one wake-up a frame however many views move.
// It runs while anyone listens to it, and goes with the application.
int frameClockListeners = 0;

QTimer &frameClock()
{
    static QPointer<QTimer> clock;
    if (!clock) {
        clock = new QTimer(QCoreApplication::instance());
        clock->setTimerType(Qt::PreciseTimer);
        clock->setInterval(LiveLevels::frameInterval);
        frameClockListeners = 0;
    }
    return *clock;
}

} // namespace

LiveLevels::LiveLevels(QQuickItem *parent) : QQuickItem(parent)
{
    m_settle.setSingleShot(true);
    m_settle.setTimerType(Qt::PreciseTimer);
    connect(&m_settle, &QTimer::timeout, this, &LiveLevels::settled);
    connect(&m_exposure, &WindowExposure::shownChanged, this, &LiveLevels::update);
    // Made inside a window already: the scene change came before this class was built.
    m_exposure.setWindow(window());
}

LiveLevels::~LiveLevels()
{
    if (m_running)
        stopFrames();
}

void LiveLevels::startFrames()
{
    QTimer &clock = frameClock();
    m_frames = connect(&clock, &QTimer::timeout, this, &LiveLevels::frame);
    if (frameClockListeners++ == 0) {
        clock.setInterval(frameIntervalFor(window()));
        clock.start();
    }
}

void LiveLevels::stopFrames()
{
    if (!disconnect(m_frames))
        return; // the clock went with the application
    if (--frameClockListeners == 0)
        frameClock().stop();
}

std::chrono::milliseconds LiveLevels::frameIntervalFor(const QQuickWindow *window)
{
    // A window's scene graph once it runs; before, the one the program asked for.
    const QSGRendererInterface *renderer = window ? window->rendererInterface() : nullptr;
    const QSGRendererInterface::GraphicsApi api = renderer ? renderer->graphicsApi() : QQuickWindow::graphicsApi();
    return api == QSGRendererInterface::Software ? softwareFrameInterval : frameInterval;
}

double LiveLevels::frameTime()
{
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0 - referenceDate;
}

void LiveLevels::setLive(bool live)
{
    if (m_live == live)
        return;
    m_live = live;
    // Only a view on screen settles; each stop waits the full time from itself.
    if (!live && isVisible()) {
        m_settling.start();
        m_settle.start(m_settlingTime);
    }
    Q_EMIT liveChanged();
    update();
}

void LiveLevels::setMeter(SpectrumMeter *meter)
{
    if (m_meter == meter)
        return;
    m_meter = meter;
    Q_EMIT meterChanged();
}

void LiveLevels::setFallbackLevels(const QList<float> &levels)
{
    if (m_fallback == levels)
        return;
    m_fallback = levels;
    Q_EMIT fallbackLevelsChanged();
}

void LiveLevels::setLevelsSource(LevelsSource source)
{
    m_source = std::move(source);
}

void LiveLevels::setSettlingTime(std::chrono::milliseconds time)
{
    m_settlingTime = time;
}

void LiveLevels::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange) {
        // A window that shows nothing (the program in the tray, minimised, covered): its levels
        // pause meanwhile.
        m_exposure.setWindow(value.window);
        update();
    }
    if (change == ItemVisibleHasChanged) {
        // Leaving the screen drops the settling; coming on screen is no change of liveness.
        if (!isVisible()) {
            m_settle.stop();
            m_settling.invalidate();
        }
        update();
    }
}

void LiveLevels::settled()
{
    m_settling.invalidate();
    update();
}

void LiveLevels::update()
{
    const bool shown = isVisible() && (!window() || m_exposure.shown());
    const bool running = shown && runs(m_live, settling());
    if (running == m_running)
        return;
    m_running = running;
    if (running) {
        const QQmlEngine *engine = qmlEngine(this);
        m_engineMeter = engine ? ViewSetup::meter(*engine) : nullptr;
        frame();
        startFrames();
    } else {
        stopFrames();
    }
    Q_EMIT runningChanged();
}

void LiveLevels::frame()
{
    const double time = frameTime();
    QList<float> levels;
    if (m_source)
        levels = m_source(time);
    else if (SpectrumMeter *meter = m_meter ? m_meter : m_engineMeter)
        levels = meter->levels(time);
    else
        levels = m_fallback;
    if (levels == m_levels)
        return;
    m_levels = std::move(levels);
    Q_EMIT levelsChanged();
}
