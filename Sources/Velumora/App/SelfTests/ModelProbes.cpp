/*
 * Drives an AppModel built without an engine and judges it by what its parts report. The search
 * test sets the text on the navigation part and reads the results from the library part, so the
 * two must share one model. The sleep test acts as the engine would, setting playback state and
 * titles by hand, then lets real time pass so that the model's timers can run. Both take settings
 * first and return 1 before a model exists when there are none.
 */
#include "Velumora/App/SelfTests/ModelProbes.h"

#include "Velumora/App/SelfTests/ProbeSettings.h"
#include "Velumora/Model/AppModel.h"
#include "Velumora/Model/Parts/Navigation.h"
#include "Velumora/Model/Parts/Player.h"
#include "Velumora/Model/Parts/Sleep.h"
#include "Velumora/Model/Parts/StationLibrary.h"
#include "Velumora/Model/SleepTimer.h"
#include "VelumoraCore/PlaybackState.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>

#include <algorithm>

namespace {

// Keeps the main thread's timers and queued calls going for a while.
void turn(int ms)
{
    // Each pass handles at most 50 ms of events and asks the deadline again. The lower bound of 1
    // keeps the slice positive when the time runs out between the check and the call.
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, int(std::clamp<qint64>(deadline.remainingTime(), 1, 50)));
}

} // namespace

int ModelProbes::search(const QString &query, const StationCatalog &catalog, QTextStream &out)
{
    const std::unique_ptr<ProbeSettings> settings = ProbeSettings::make(QStringLiteral("velumora.probe-search"), out);
    if (!settings)
        return 1;
    // Declared after the settings, so the model ends first, while their folder still exists.
    AppModel model(catalog, settings->defaults(), nullptr, nullptr);
    model.navigation()->setSearchText(query);
    QElapsedTimer clock;
    clock.start();
    const QList<Station> found = model.library()->searchResults();
    const double first = double(clock.nsecsElapsed()) / 1e6;
    (void)model.library()->searchResults();
    // The clock is not restarted, so the first time is taken off: readings of 40 ms and 42 ms give
    // 40 and 2.
    const double next = double(clock.nsecsElapsed()) / 1e6 - first;
    out << '"' << query << '"'
        << QString::asprintf(": %lld stations (first search %.0f ms, next %.1f ms)", qlonglong(found.size()), first, next) << '\n';
    // Fewer than six results list what there is, and a search that finds nothing still returns 0.
    for (const Station &station : found.mid(0, 6))
        out << "  " << station.name << QStringLiteral(" \u00B7 ") << station.countryCode.value_or(QStringLiteral("\u2014"))
            << QStringLiteral(" \u00B7 ") << station.tags.join(QStringLiteral(", ")) << '\n';
    return 0;
}

int ModelProbes::sleepTimer(const StationCatalog &catalog, QTextStream &out)
{
    const std::unique_ptr<ProbeSettings> settings = ProbeSettings::make(QStringLiteral("velumora.probe-sleep"), out);
    if (!settings)
        return 1;
    const std::optional<Station> station = catalog.station(QLatin1String(sampleStation));
    if (!station)
        return 1;
    AppModel model(catalog, settings->defaults(), nullptr, nullptr);
    model.player()->play(*station);
    model.player()->setState(PlaybackState::playing);
    model.player()->setTrack(TrackInfo{QStringLiteral("A"), QStringLiteral("One")});
    // Asked for while the first title plays; only the different title set next gives the timer a
    // moment to stop at.
    model.sleep()->sleepAfterThisTrack();
    // Without an engine no audio waits to be heard: the stop is two seconds away, all of it fading.
    model.player()->setTrack(TrackInfo{QStringLiteral("B"), QStringLiteral("Two")});
    const bool armed = model.sleep()->sleepTimer().kind() == SleepTimer::until;
    turn(1000);
    const float fade = model.sleep()->sleepFadeFactor();
    // With the first wait this makes 2.6 s, which leaves 0.6 s past the two-second stop for late
    // timers.
    turn(1600);
    const bool paused = model.player()->state().kind() == PlaybackState::paused && !model.sleep()->sleepTimer().isOn();
    out << "Armed by the next title: " << (armed ? "true" : "false") << "; fade after 1 s of 2: "
        << QString::asprintf("%.2f", double(fade)) << "; paused: " << (paused ? "true" : "false") << '\n';
    // One second into a two-second fade of the squared curve is a quarter.
    const bool passed = armed && fade > 0 && fade < 0.5F && paused;
    out << (passed ? "Sleep timer OK" : "Sleep timer FAILED") << '\n';
    return passed ? 0 : 1;
}
