/*
 * Shows the current track and plain messages through the desktop's notification server and brings
 * the user's answers back as onOpen and onSaveSong. Posts wait in m_waiting until the server's
 * capabilities are known, since these decide on buttons and markup. A new track replaces the
 * notification of m_trackId, so one track request runs at a time and just the newest later track
 * is held in m_nextTrack. The ids the server gives are remembered to tell answers to our
 * notifications from those of other programs.
 */
#include "Velumora/System/DesktopNotifier.h"

#include "Platform/DesktopNotifications.h"
#include "VelumoraCore/AppIdentity.h"
#include "VelumoraCore/Localization.h"

#include <QPointer>
#include <QUrl>

#include <utility>

namespace {

// Notifications of ours kept for their answers; older ones are gone from the screen long since.
constexpr qsizetype keptIds = 32;

} // namespace

DesktopNotifier::DesktopNotifier(QDBusConnection bus, std::optional<SettingsProgram::Command> settings)
    : m_server(std::make_unique<DesktopNotifications>(std::move(bus), QLatin1String(AppIdentity::name))),
      m_settings(std::move(settings))
{
    m_server->onAction = [this](quint32 id, const QString &key) { action(id, key); };
    m_server->onClosed = [this](quint32 id) { closed(id); };
    m_server->onAvailabilityChanged = [this](bool available) {
        setAvailable(available);
        // Another server may show other things: ask it.
        m_capabilitiesKnown = false;
        // Ids belong to the server that gave them; on another one the same number could be some
        // other program's notification.
        m_trackId = 0;
        m_trackTexts.clear();
        m_plainIds.clear();
        if (available)
            setUp();
    };
}

DesktopNotifier::~DesktopNotifier() = default;

QString DesktopNotifier::escaped(const QString &text)
{
    // &, <, > and " as entities; a server's markup parser then sees only text.
    QString out = text.toHtmlEscaped();
    // toHtmlEscaped leaves the apostrophe alone. It is replaced afterwards, so that the ampersand
    // of its entity is not escaped again.
    out.replace(u'\'', QLatin1String("&#39;"));
    return out;
}

void DesktopNotifier::setAvailable(bool available)
{
    if (available == m_available)
        return;
    m_available = available;
    Q_EMIT permissionChanged();
}

void DesktopNotifier::refresh()
{
    // The answer may arrive after this object is gone.
    const QPointer<DesktopNotifier> self(this);
    m_server->readAvailability([self](bool available) {
        if (!self || available == self->m_available)
            return;
        // A server that came or went unseen: the same as the watcher's news.
        if (self->m_server->onAvailabilityChanged)
            self->m_server->onAvailabilityChanged(available);
    });
}

void DesktopNotifier::openSystemSettings()
{
    if (m_settings)
        (void)SettingsProgram::start(*m_settings);
}

void DesktopNotifier::setUp()
{
    setAvailable(m_server->isAvailable());
    if (!m_available) {
        // Nothing to wait for: without a server every post is dropped.
        m_capabilitiesKnown = true;
        m_waiting.clear();
        return;
    }
    m_server->readCapabilities([this](const QStringList &capabilities) {
        m_capabilities = capabilities;
        m_capabilitiesKnown = true;
        // Taken out before running, so that a step that posts again cannot change the list being
        // walked.
        const std::vector<std::function<void()>> waiting = std::exchange(m_waiting, {});
        for (const auto &step : waiting)
            step();
    });
}

void DesktopNotifier::whenReady(std::function<void()> step)
{
    if (m_capabilitiesKnown)
        step();
    else
        m_waiting.push_back(std::move(step));
}

QString DesktopNotifier::body(const QStringList &lines) const
{
    // A server without body-markup shows the text as it is, and an escaped "Rock & Roll" would put
    // the entity on screen.
    if (!m_capabilities.contains(QLatin1String("body-markup")))
        return lines.join(u'\n');
    QStringList escapedLines;
    escapedLines.reserve(lines.size());
    for (const QString &line : lines)
        escapedLines.append(escaped(line));
    return escapedLines.join(u'\n');
}

void DesktopNotifier::postTrack(const TrackInfo &track, const Station &station, const std::optional<QString> &picturePath, bool canSave)
{
    if (!m_available)
        return;
    Track next;
    next.display = track.display();
    next.summary = track.title;
    if (track.artist && !track.artist->isEmpty())
        next.bodyLines.append(*track.artist);
    next.bodyLines.append(station.name);
    next.picturePath = picturePath;
    next.canSave = canSave;
    // The step may run later, when the capabilities arrive, so it holds its own copy of the track
    // and tests availability again.
    whenReady([this, next] {
        if (!m_available)
            return;
        // With A in flight and then B and C posted, C overwrites B and is the only one to follow.
        // Sent at once, it could not name A's notification as the one to replace.
        if (m_trackInFlight)
            // Sent when the server has given the id of the one before, which it replaces.
            m_nextTrack = next;
        else
            sendTrack(next);
    });
}

void DesktopNotifier::sendTrack(const Track &track)
{
    DesktopNotifications::Request request;
    request.summary = track.summary;
    request.body = body(track.bodyLines);
    // 0 asks for a new notification, any other id for replacing that one in place.
    request.replacesId = m_trackId;
    if (m_capabilities.contains(QLatin1String("actions"))) {
        request.actions = {QLatin1String(defaultAction), Localization::text("Показати Velumora")};
        if (track.canSave)
            request.actions << QLatin1String(saveAction) << Localization::text("Зберегти цю пісню");
    }
    request.hints.insert(QStringLiteral("desktop-entry"), QLatin1String(AppIdentity::identifier));
    if (track.picturePath)
        request.hints.insert(QStringLiteral("image-path"), QUrl::fromLocalFile(*track.picturePath).toString(QUrl::FullyEncoded));
    m_trackInFlight = true;
    // Copied, because the answer may come after the caller's Track is gone.
    const QString display = track.display;
    const bool canSave = track.canSave;
    m_server->notify(request, [this, display, canSave](quint32 id) {
        m_trackInFlight = false;
        // An id of 0 is taken as a failed post: the earlier notification keeps its id and text.
        if (id != 0) {
            // A server may give a new id in spite of replacesId; the text of the old one is then
            // of no more use.
            if (id != m_trackId)
                m_trackTexts.remove(m_trackId);
            m_trackId = id;
            // Without the save button, no answer of this one saves anything.
            if (canSave)
                m_trackTexts.insert(id, display);
            else
                m_trackTexts.insert(id, QString());
        }
        // Done last, when m_trackId is up to date: if the answer was 7, the held track goes out
        // with replacesId 7.
        if (m_nextTrack)
            sendTrack(*std::exchange(m_nextTrack, std::nullopt));
    });
}

void DesktopNotifier::post(const QString &title, const QString &body)
{
    if (!m_available)
        return;
    whenReady([this, title, text = body] {
        if (!m_available)
            return;
        DesktopNotifications::Request request;
        request.summary = title;
        request.body = this->body({text});
        if (m_capabilities.contains(QLatin1String("actions")))
            request.actions = {QLatin1String(defaultAction), Localization::text("Показати Velumora")};
        request.hints.insert(QStringLiteral("desktop-entry"), QLatin1String(AppIdentity::identifier));
        m_server->notify(request, [this](quint32 id) {
            if (id == 0)
                return;
            if (m_plainIds.size() >= keptIds)
                m_plainIds.erase(m_plainIds.begin());
            m_plainIds.insert(id);
        });
    });
}

void DesktopNotifier::removeTrackNotifications()
{
    // Dropped even when nothing is shown yet, or the answer to a request in flight would still
    // send it.
    m_nextTrack.reset();
    if (m_trackId == 0)
        return;
    m_server->close(m_trackId);
    m_trackTexts.remove(m_trackId);
    m_trackId = 0;
}

void DesktopNotifier::action(quint32 id, const QString &key)
{
    const auto track = m_trackTexts.constFind(id);
    const bool ours = track != m_trackTexts.constEnd() || m_plainIds.contains(id);
    if (!ours)
        return;
    if (key == QLatin1String(saveAction)) {
        // An empty text marks a track that was sent without the save button.
        if (track != m_trackTexts.constEnd() && !track->isEmpty() && onSaveSong)
            onSaveSong(*track);
    } else if (key == QLatin1String(defaultAction)) {
        if (onOpen)
            onOpen();
    }
}

void DesktopNotifier::closed(quint32 id)
{
    m_trackTexts.remove(id);
    m_plainIds.remove(id);
    // The next track then opens a new notification instead of naming a closed one. The closing of
    // an older id leaves the current one alone.
    if (id == m_trackId)
        m_trackId = 0;
}
