/*
 * Publishes a playing station through MprisNowPlaying and reads it back over the session bus, so
 * publisher and reader live in the same thread. The model is set up and given its controls first,
 * then driven by hand to a station, a state and a title. Each read turns the event loop until the
 * bus answers, which also lets the published objects serve the request. The first read supplies
 * the metadata and the playing state, the second only the state after the pause, and the exit
 * status rests on both.
 */
#include "Velumora/App/SelfTests/NowPlayingProbe.h"

#include "Velumora/App/SelfTests/ProbeSettings.h"
#include "Velumora/Model/AppModel.h"
#include "Velumora/Model/NowPlayingReport.h"
#include "Velumora/Model/Parts/Player.h"
#include "Velumora/System/MprisNowPlaying.h"
#include "VelumoraCore/PlaybackState.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QUuid>

namespace {

// The controls' properties as a client of the bus reads them from `owner`; empty when there is no
// answer.
QVariantMap readPlayer(const QDBusConnection &bus, const QString &owner)
{
    // GetAll takes an interface name and returns its properties in one map, so status and metadata
    // come from the same answer.
    QDBusMessage call = QDBusMessage::createMethodCall(owner, QStringLiteral("/org/mpris/MediaPlayer2"),
                                                       QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("GetAll"));
    call << QStringLiteral("org.mpris.MediaPlayer2.Player");
    // The answer comes from this very thread's objects: the events must keep turning meanwhile.
    QDBusPendingCallWatcher watcher(bus.asyncCall(call, 2000));
    // Longer than the call's own limit of 2000 ms, so a silent owner normally ends as an error
    // reply and this deadline is only a backstop.
    const QDeadlineTimer deadline(3000);
    while (!watcher.isFinished() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    const QDBusPendingReply<QVariantMap> reply = watcher;
    // Validity is asked first because value() would block on a call that has not finished, and
    // this thread must not block while it also has to answer.
    return reply.isValid() && !reply.isError() ? reply.value() : QVariantMap();
}

// The metadata is a map nested in a variant. Read over the bus it arrives as a QDBusArgument still
// to be unpacked, from which toMap() would give an empty map; a plain map is taken as it is.
QVariantMap metadataOf(const QVariantMap &properties)
{
    const QVariant value = properties.value(QStringLiteral("Metadata"));
    if (value.canConvert<QDBusArgument>())
        return qdbus_cast<QVariantMap>(value.value<QDBusArgument>());
    return value.toMap();
}

} // namespace

int NowPlayingProbe::run(const StationCatalog &catalog, QTextStream &out)
{
    const std::unique_ptr<ProbeSettings> settings = ProbeSettings::make(QStringLiteral("velumora.probe-now-playing"), out);
    if (!settings)
        return 1;
    const std::optional<Station> station = catalog.station(QLatin1String(sampleStation));
    if (!station)
        return 1;
    AppModel model(catalog, settings->defaults(), nullptr, nullptr);
    const QString pictures = settings->folder(QStringLiteral("pictures"));
    // Stores a picture for the controls and gives its path, or none when the folder could not be
    // made or the file not written. The new UUID in the name keeps one picture from overwriting
    // another.
    auto nowPlaying = std::make_shared<MprisNowPlaying>(QDBusConnection::sessionBus(), [pictures](const QImage &picture) -> std::optional<QString> {
        const QString path = QDir(pictures).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".png"));
        return !pictures.isEmpty() && picture.save(path, "PNG") ? std::optional<QString>(path) : std::nullopt;
    });
    // The model is held by reference, so each call reports its state at that moment, not at setup.
    nowPlaying->shown = [&model] { return NowPlayingReport::shown(model); };
    model.setNowPlaying(nowPlaying);

    model.player()->play(*station);
    model.player()->setState(PlaybackState::playing);
    model.player()->setTrack(TrackInfo{QLatin1String(sampleArtist), QLatin1String(sampleTitle)});

    // Read as any other client reads it, over a connection of its own, from this process's own
    // name on the bus: while the player runs it holds the well-known name.
    const QString owner = QDBusConnection::sessionBus().baseService();
    // A connection name of its own opens a second connection; sessionBus() would hand back the one
    // the controls are published on.
    const QDBusConnection reader = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("velumora-probe-reader"));
    const QVariantMap playing = readPlayer(reader, owner);
    const QVariantMap metadata = metadataOf(playing);
    // Reads one metadata entry as text. MPRIS gives the artist as a list and the title as a
    // string, so a list yields its first entry: ["Velumora"] becomes "Velumora". A missing entry,
    // an empty list or another type yields none.
    const auto text = [&metadata](const char *key) -> std::optional<QString> {
        const QVariant value = metadata.value(QLatin1String(key));
        if (value.typeId() == QMetaType::QString)
            return value.toString();
        if (value.typeId() == QMetaType::QStringList && !value.toStringList().isEmpty())
            return value.toStringList().first();
        return std::nullopt;
    };
    // None is printed as "-" and equals no expected text, so a missing entry fails the test.
    const std::optional<QString> title = text("xesam:title");
    const std::optional<QString> artist = text("xesam:artist");
    // The station's name is expected in the album field.
    const std::optional<QString> album = text("xesam:album");
    const bool artwork = !metadata.value(QStringLiteral("mpris:artUrl")).toString().isEmpty();
    const QString state = playing.value(QStringLiteral("PlaybackStatus")).toString();
    out << "Title " << title.value_or(QStringLiteral("-")) << ", artist " << artist.value_or(QStringLiteral("-")) << ", station "
        << album.value_or(QStringLiteral("-")) << ", artwork " << (artwork ? "true" : "false") << ", state "
        << (state.isEmpty() ? QStringLiteral("-") : state) << '\n';

    // The state was set to playing above, so the toggle has to pause; the controls are then read
    // afresh, as the first map is only a snapshot.
    model.player()->togglePlayPause();
    const QString after = readPlayer(reader, owner).value(QStringLiteral("PlaybackStatus")).toString();
    out << "After pause: " << (after == QLatin1String("Paused") ? "paused" : "not paused") << '\n';

    // The controls show the listener's own picture or a downloaded logo, which a model without a
    // store or network has neither of: the picture is reported, not required.
    const bool passed = title == QLatin1String(sampleTitle) && artist == QLatin1String(sampleArtist) && album == station->name
                        && state == QLatin1String("Playing") && after == QLatin1String("Paused");
    out << (passed ? "Now Playing OK" : "Now Playing FAILED") << '\n';
    return passed ? 0 : 1;
}
