/*
 * Turns an HLS address into a run of title, head and audio events. A master playlist leads to one
 * variant; each media playlist goes through merge, which queues the segments not yet seen, and
 * downloadNext fetches them one by one for play to unpack. Until the playlist says it has ended,
 * one timer reloads it and another ends the stream when nothing new arrives. All of this runs on
 * the owner's queue, and m_cancelled is the one terminal state: finish sets it and reports an End
 * event, cancel sets it silently.
 */
#include "Velumora/Audio/HLSConnection.h"

#include "Platform/SerialQueue.h"
#include "VelumoraCore/Stream/HLS.h"
#include "VelumoraCore/Stream/ID3.h"
#include "VelumoraCore/Stream/ResponseHead.h"
#include "VelumoraCore/Stream/StreamCodec.h"
#include "VelumoraCore/Stream/TransportStreamDemuxer.h"

#include <QCoreApplication>
#include <QHashFunctions>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <algorithm>
#include <functional>

namespace {

using Failure = HLSConnection::Failure;
using Error = StreamConnection::Error;
using Clock = std::chrono::steady_clock;

bool isFetchable(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

// A transport stream starts with a sync byte, and when it is longer than one packet, so does the
// second packet.
bool isTransportStream(const QByteArray &segment)
{
    // The size test comes first in the return below, so a segment of exactly one packet is
    // accepted without reading past its end.
    if (segment.isEmpty() || quint8(segment[0]) != 0x47)
        return false;
    return segment.size() <= TransportStreamDemuxer::packetSize || quint8(segment[TransportStreamDemuxer::packetSize]) == 0x47;
}

bool isFragmentedMP4(const QByteArray &segment)
{
    // An MP4 box starts with a four-byte size and a four-byte type, so the type sits in bytes 4 to
    // 7 and anything under 8 bytes cannot hold one.
    if (segment.size() < 8)
        return false;
    const QByteArray box = segment.mid(4, 4);
    return box == "ftyp" || box == "moof";
}

std::chrono::milliseconds toMilliseconds(double seconds)
{
    // Fractions of a millisecond are cut off: 2.5 s gives 2500 ms.
    return std::chrono::milliseconds(qint64(seconds * 1000.0));
}

} // namespace

class HLSConnection::Private {
public:
    Private(QUrl url, std::optional<QString> text, QString userAgent, SerialQueue &queue, EventHandler onEvent, Settings settings)
        : m_queue(queue), m_onEvent(std::move(onEvent)), m_userAgent(std::move(userAgent)), m_settings(settings),
          m_startURL(std::move(url)), m_startText(std::move(text)), m_lastProgress(Clock::now())
    {
    }

    ~Private()
    {
        // Possibly on another thread: the manager and its transfers go on the queue's.
        m_refresh.cancel();
        m_stallCheck.cancel();
        if (m_manager)
            m_manager->deleteLater();
    }

    // Timers and reply handlers hold this weak reference and lock it when they run. A strong one
    // inside m_refresh or m_stallCheck would make the object keep itself alive.
    std::weak_ptr<Private> self;

    [[nodiscard]] SerialQueue &queue() const { return m_queue; }
    void start();
    void cancel();
    void setReadingPaused(bool paused);

private:
    // What a finished transfer gave: the body and the final address, or why it failed.
    struct Fetched {
        QByteArray data;
        QUrl url;
    };
    using Completion = std::function<void(Expected<Fetched, Error>)>;
    // Decides the size limit of a transfer and which failure an oversized body gives.
    enum class Body { playlist, segment };

    void received(const QString &text, const QUrl &from);
    void load(const QUrl &url);
    void fetch(const QUrl &url, Body body, Completion completion);
    void merge(const HLS::MediaPlaylist &playlist);
    void downloadNext();
    void scheduleRefresh(bool soon);
    void armStallCheck();
    [[nodiscard]] bool stalled() const;
    void play(const QByteArray &segment, const QUrl &url);
    void finish(std::optional<Error> error);
    void stopTransfers();
    void emitEvent(Event event);

    [[nodiscard]] std::chrono::milliseconds targetDuration() const { return toMilliseconds(m_targetDuration); }
    [[nodiscard]] std::chrono::milliseconds stallLimit() const
    {
        // Grows with the playlist's own pace: a target of 6 s and a factor of 3, for instance,
        // give 18 s, unless the configured minimum is longer.
        return std::max(m_settings.minimumStallLimit, targetDuration() * m_settings.stallTargetDurations);
    }

    SerialQueue &m_queue;
    const EventHandler m_onEvent;
    const QString m_userAgent;
    const Settings m_settings;
    const QUrl m_startURL;
    const std::optional<QString> m_startText;

    // All below: queue thread only.
    QPointer<QNetworkAccessManager> m_manager; // made on the queue by start, a child of its context
    QList<QPointer<QNetworkReply>> m_tasks; // transfers started and not yet finished
    bool m_cancelled = false; // terminal
    int m_masterLevels = 0; // master playlists read; only the first is followed
    std::optional<QUrl> m_mediaURL; // the reload address
    std::optional<qint64> m_bitrate; // kbit/s of the chosen variant
    // From the chosen variant's codecs; stays unknown when the stream began with a media playlist.
    StreamCodec m_codecHint = StreamCodec::unknown;
    double m_targetDuration = 6; // seconds, within the settings' bounds once a media playlist was read
    // Absent until a playlist with segments was read, then the lowest sequence still wanted.
    std::optional<qint64> m_nextSequence;
    QList<HLS::Segment> m_queued; // the first is the one being downloaded
    // Keeps to one segment transfer at a time, which also keeps the audio in order.
    bool m_downloading = false;
    bool m_paused = false; // the owner has enough audio queued
    // The playlist promises no more segments; the stream finishes once m_queued is empty.
    bool m_ended = false;
    SerialQueue::WorkItem m_refresh;
    SerialQueue::WorkItem m_stallCheck;
    Clock::time_point m_lastProgress;
    // Carries its state from one segment to the next, until a discontinuity resets it.
    TransportStreamDemuxer m_demuxer;
    bool m_headSent = false;
    std::optional<QString> m_lastTitle;
};

void HLSConnection::Private::emitEvent(Event event)
{
    // The handler may cancel the connection before it returns, so a caller with more to do checks
    // m_cancelled afterwards.
    if (m_onEvent)
        m_onEvent(event);
}

void HLSConnection::Private::start()
{
    if (m_cancelled)
        return;
    m_manager = new QNetworkAccessManager(m_queue.context());
    // Nothing is kept on disk: no cache; cookies live only as long as the manager.
    m_manager->setCache(nullptr);
    // With the text at hand the first request is saved; the address still serves to resolve
    // relative entries.
    if (m_startText)
        received(*m_startText, m_startURL);
    else
        load(m_startURL);
}

void HLSConnection::Private::cancel()
{
    if (m_cancelled)
        return;
    // Set before the transfers are torn down, so that nothing still under way can report. No End
    // event follows, unlike in finish.
    m_cancelled = true;
    stopTransfers();
}

void HLSConnection::Private::stopTransfers()
{
    m_refresh.cancel();
    m_stallCheck.cancel();
    for (const QPointer<QNetworkReply> &reply : std::as_const(m_tasks)) {
        if (!reply)
            continue;
        // abort emits finished at once, so the handlers are taken off first. Deletion is deferred
        // because this may run inside a handler of the same reply.
        reply->disconnect();
        reply->abort();
        reply->deleteLater();
    }
    m_tasks.clear();
    if (m_manager)
        m_manager->deleteLater();
    // A fetch that comes after this finds no manager and starts nothing.
    m_manager = nullptr;
}

void HLSConnection::Private::finish(std::optional<Error> error)
{
    if (m_cancelled)
        return;
    // Set before the event goes out, so End is emitted at most once, even if the handler calls
    // back in. No error means the playlist ended and all its segments were passed on.
    m_cancelled = true;
    stopTransfers();
    emitEvent(Event{Event::End{std::move(error)}});
}

void HLSConnection::Private::load(const QUrl &url)
{
    // Capturing this is sound here: the completion runs either before fetch returns or while the
    // reply's handler holds a strong reference. The address passed on is the one after redirects,
    // against which relative entries are resolved.
    fetch(url, Body::playlist, [this](Expected<Fetched, Error> result) {
        if (!result) {
            finish(result.error());
            return;
        }
        received(QString::fromUtf8(result->data), result->url);
    });
}

// The completion runs at most once and not after a cancel. For an address that is not fetchable it
// runs before this returns, so callers set their state first.
void HLSConnection::Private::fetch(const QUrl &url, Body body, Completion completion)
{
    if (!isFetchable(url)) {
        // Also holds for addresses named by playlists: file:, data: and the like are never read.
        completion(Unexpected(Error(Failure::notAudio())));
        return;
    }
    QNetworkRequest request(url);
    request.setRawHeader("User-Agent", m_userAgent.toUtf8());
    // A live playlist changes under the same address, so a cached answer would hide new segments.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // With this policy each redirect waits until the handler below allows it.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setTransferTimeout(int(m_settings.transferTimeout.count()));

    if (!m_manager)
        return;
    m_tasks.removeIf([](const QPointer<QNetworkReply> &reply) { return !reply || reply->isFinished(); });
    QNetworkReply *reply = m_manager->get(request);
    m_tasks.append(reply);

    // Shared by the handlers of this one transfer; the completion runs once.
    struct Transfer {
        QByteArray data;
        Completion completion;
    };
    auto transfer = std::make_shared<Transfer>(Transfer{{}, std::move(completion)});
    // The locked reference keeps the object alive while the completion runs, even if the owner
    // lets go of the connection in an event.
    auto complete = [weak = self, transfer, reply](Expected<Fetched, Error> result) {
        auto d = weak.lock();
        reply->disconnect();
        reply->deleteLater();
        if (!d || d->m_cancelled || !transfer->completion) {
            (void)result.has_value(); // nobody waits for it any more
            return;
        }
        d->m_tasks.removeAll(reply);
        // Moved out and cleared before the call, so a second signal for this transfer finds
        // nothing to run.
        auto completion = std::move(transfer->completion);
        transfer->completion = nullptr;
        completion(std::move(result));
    };

    // A secure playlist or segment is never read on from a plain address, where anyone on the way
    // could replace the sound and titles.
    auto from = std::make_shared<QUrl>(url);
    // Compared with the last address accepted, not the first: http to https is allowed, but a
    // further hop back to http is then refused.
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply, complete, from](const QUrl &target) {
        const bool downgrade = from->scheme().toLower() == QLatin1String("https") && target.scheme().toLower() != QLatin1String("https");
        if (isFetchable(target) && !downgrade) {
            *from = target;
            Q_EMIT reply->redirectAllowed();
            return;
        }
        reply->disconnect();
        reply->abort();
        if (downgrade && isFetchable(target))
            complete(Unexpected(Error(StreamConnection::Failure::insecureRedirect())));
        else
            complete(Unexpected(Error(Failure::notAudio())));
    });
    const bool isPlaylist = body == Body::playlist;
    const qint64 limit = isPlaylist ? m_settings.playlistLimit : m_settings.segmentLimit;
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, transfer, limit, isPlaylist, complete] {
        transfer->data += reply->readAll();
        // Checked as data arrives, so a body without end is stopped soon after the limit instead
        // of filling memory.
        if (transfer->data.size() > limit) {
            // Past the bound the body is not read on: a playlist that large is none, and a
            // segment that large is no stream this player takes.
            reply->disconnect();
            reply->abort();
            complete(Unexpected(Error(isPlaylist ? Failure::notAudio() : Failure::unsupported())));
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, transfer, limit, isPlaylist, complete] {
        transfer->data += reply->readAll();
        const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // Without a status the answer counts as 200 here; the error test below looks at the
        // attribute itself, so a failed connection is still reported as a network error.
        const int status = statusAttribute.isValid() ? statusAttribute.toInt() : 200;
        const bool statusOK = status >= 200 && status <= 299;
        // A redirect the manager would not follow (to another scheme) ends with its status and
        // a protocol error; its target is as unfetchable as any such address.
        const QByteArray location = reply->rawHeader("Location");
        const bool refusedRedirect = status >= 300 && status <= 399 && !location.isEmpty()
            && !isFetchable(reply->url().resolved(QUrl::fromEncoded(location)));
        if (transfer->data.size() > limit) {
            complete(Unexpected(Error(isPlaylist ? Failure::notAudio() : Failure::unsupported())));
        } else if (refusedRedirect) {
            complete(Unexpected(Error(Failure::notAudio())));
        } else if (reply->error() == QNetworkReply::OperationCanceledError) {
            // Our own aborts are disconnected first, so a cancelled transfer is one the manager
            // gave up on after the transfer time-out without data.
            complete(Unexpected(Error(StreamConnection::Failure::timeout())));
        } else if (reply->error() != QNetworkReply::NoError && (!statusAttribute.isValid() || statusOK)) {
            // Reached when there was no status or a 2xx one, such as a connection lost in the
            // middle of a body. A 404 also sets the reply's error, but goes on to the next branch
            // and is reported by its status.
            complete(Unexpected(Error(StreamConnection::NetworkError{int(reply->error()), reply->errorString(), StreamConnection::NetworkError::Layer::reply})));
        } else if (!statusOK) {
            complete(Unexpected(Error(StreamConnection::Failure::status(status))));
        } else if (!isFetchable(reply->url())) {
            complete(Unexpected(Error(Failure::notAudio())));
        } else {
            complete(Fetched{transfer->data, reply->url()});
        }
    });
}

void HLSConnection::Private::received(const QString &text, const QUrl &from)
{
    if (m_cancelled)
        return;
    const auto document = HLS::parse(text, from);
    if (!document) {
        finish(Error(Failure::notAudio()));
        return;
    }
    if (const auto *media = std::get_if<HLS::MediaPlaylist>(&*document)) {
        if (media->encrypted || media->fragmentedMP4) {
            finish(Error(Failure::unsupported()));
            return;
        }
        // Reloads go straight to this address, past the master playlist and any redirects that led
        // here.
        m_mediaURL = from;
        // Bounded both ways, so that reloads and the stall limit stay within reach whatever the
        // playlist claims.
        const double lowest = double(m_settings.minimumTargetDuration.count()) / 1000.0;
        const double highest = double(m_settings.maximumTargetDuration.count()) / 1000.0;
        // With bounds of 1 s and 30 s, for instance, a claim of 0 becomes 1 and a claim of 100
        // becomes 30. The inner max keeps the upper bound from falling below the lower one, which
        // clamp does not permit.
        m_targetDuration = std::clamp(media->targetDuration, lowest, std::max(lowest, highest));
        merge(*media);
        return;
    }

    const auto &master = std::get<HLS::MasterPlaylist>(*document);
    // A variant that answers with another master playlist is not followed: that could go on
    // without end.
    if (++m_masterLevels > 1) {
        finish(Error(Failure::notAudio()));
        return;
    }
    const auto chosen = HLS::preferredStream(master.variants, master.audio);
    if (!chosen) {
        finish(Error(Failure::notAudio()));
        return;
    }
    // The chosen address may belong to none of the variants, for instance when it came from the
    // audio list; bitrate and codec hint then stay unset.
    for (const HLS::Variant &variant : master.variants) {
        if (variant.url == *chosen) {
            m_bitrate = HLS::kilobits(variant.bandwidth);
            m_codecHint = HLS::codec(variant.codecs);
            break;
        }
    }
    load(*chosen);
}

// Takes over only what is new. If a first playlist lists 100 to 105 and startIndex gives 3, then
// 103 to 105 are queued. When a reload lists 102 to 107 while 105 is still in the queue, the
// threshold is 105 and only 106 and 107 are added.
void HLSConnection::Private::merge(const HLS::MediaPlaylist &playlist)
{
    qint64 base = 0;
    if (!m_nextSequence) {
        if (!playlist.segments.isEmpty()) {
            m_nextSequence = playlist.segments[HLS::startIndex(playlist)].sequence;
            base = *m_nextSequence;
        }
    } else {
        base = *m_nextSequence;
    }
    // The last queued segment marks what is already known. With an empty queue the mark is one
    // below the next sequence, so that this one itself is accepted.
    const qint64 threshold = m_queued.isEmpty() ? base - 1 : m_queued.last().sequence;
    const qint64 floor = m_nextSequence.value_or(0);
    bool added = false;
    for (const HLS::Segment &segment : playlist.segments) {
        if (segment.sequence > threshold && segment.sequence >= floor) {
            m_queued.append(segment);
            added = true;
        }
    }
    if (added) {
        m_lastProgress = Clock::now();
        armStallCheck();
    }
    // Must be set before downloadNext, which ends the stream on an empty queue only when this
    // holds.
    m_ended = playlist.ended;
    // May finish the stream at once, on an ended playlist with nothing left or a segment address
    // that is not fetchable; hence the check that follows.
    downloadNext();
    if (m_cancelled)
        return;
    if (m_ended) {
        // No more segments are due, so there is nothing to reload and no silence to time.
        m_refresh.cancel();
        m_stallCheck.cancel();
        return;
    }
    // A reload that brought nothing new is repeated after half the target duration.
    scheduleRefresh(!added);
    if (stalled()) {
        finish(Error(StreamConnection::Failure::timeout()));
        return;
    }
    // Needed when the first playlist had no segments: nothing was added, so no check has been
    // armed yet.
    if (!m_stallCheck.isValid() || m_stallCheck.isCancelled())
        armStallCheck();
}

bool HLSConnection::Private::stalled() const
{
    // A pause by the owner does not count as a stall, however long it lasts.
    return !m_paused && Clock::now() - m_lastProgress > stallLimit();
}

void HLSConnection::Private::setReadingPaused(bool paused)
{
    if (m_cancelled || m_paused == paused)
        return;
    m_paused = paused;
    // Only the next download is held back. A segment already on its way is still played, and
    // playlist reloads go on.
    if (paused)
        return;
    // The wait was the owner's, not the server's.
    m_lastProgress = Clock::now();
    // Comes after the progress time is renewed, from which the wait is computed.
    armStallCheck();
    downloadNext();
}

void HLSConnection::Private::armStallCheck()
{
    // Its own timer: a reload that never comes back, or comes back late, cannot keep a stopped
    // live stream from ending.
    m_stallCheck.cancel();
    if (m_cancelled || m_ended)
        return;
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - m_lastProgress);
    // The extra millisecond takes the check past the limit, since stalled asks for more than the
    // limit, not equal to it. With a limit of 18 s and 5 s elapsed, the wait is 13.001 s.
    const auto wait = std::max(std::chrono::milliseconds(0), stallLimit() - elapsed) + std::chrono::milliseconds(1);
    m_stallCheck = m_queue.asyncAfter(wait, [weak = self] {
        auto d = weak.lock();
        if (!d || d->m_cancelled || d->m_ended)
            return;
        if (d->stalled())
            d->finish(Error(StreamConnection::Failure::timeout()));
        else
            d->armStallCheck();
    });
}

void HLSConnection::Private::scheduleRefresh(bool soon)
{
    // At most one reload is pending. The next is set only when merge has read an answer, so
    // reloads do not overlap, and a failed one ends the stream through load.
    m_refresh.cancel();
    // A target of 6 s gives 6000 ms, or 3000 ms when soon is set.
    const auto delay = soon ? targetDuration() / 2 : targetDuration();
    m_refresh = m_queue.asyncAfter(delay, [weak = self] {
        auto d = weak.lock();
        if (!d || d->m_cancelled || !d->m_mediaURL)
            return;
        d->load(*d->m_mediaURL);
    });
}

void HLSConnection::Private::downloadNext()
{
    // Called after each merge, each finished segment and each release of the pause; these tests
    // make the extra calls harmless.
    if (m_cancelled || m_downloading || m_paused)
        return;
    if (m_queued.isEmpty()) {
        // On a playlist still running, an empty queue only means waiting for the next merge.
        if (m_ended)
            finish(std::nullopt);
        return;
    }
    // A copy, because merge may append to the queue while the transfer runs.
    const HLS::Segment segment = m_queued.first();
    // Set before fetch, which may run the completion at once and clear it again.
    m_downloading = true;
    fetch(segment.url, Body::segment, [this, segment](Expected<Fetched, Error> result) {
        m_downloading = false;
        // A segment that cannot be loaded ends the stream; it is neither skipped nor tried again.
        if (!result) {
            finish(result.error());
            return;
        }
        // It stayed at the head of the queue until now, so that a reload in the meantime saw it as
        // known and did not queue it twice.
        m_queued.removeFirst();
        // After 105 this is 106, the lowest sequence merge will then accept.
        m_nextSequence = segment.sequence + 1;
        m_lastProgress = Clock::now();
        armStallCheck();
        // The mark belongs to this segment, so the old state goes before its bytes are fed in.
        if (segment.discontinuity)
            m_demuxer.reset();
        play(result->data, result->url);
        // play may have finished the stream or led to a cancel; the call then returns at its first
        // test.
        downloadNext();
    });
}

void HLSConnection::Private::play(const QByteArray &segment, const QUrl &url)
{
    if (m_cancelled)
        return;
    StreamCodec codec = m_codecHint;
    QByteArray audio;
    QList<QByteArray> tags;
    if (isTransportStream(segment)) {
        auto out = m_demuxer.feed(segment);
        audio = std::move(out.audio);
        tags = std::move(out.id3);
        // Flushed after each segment, so tags the demuxer was still holding are passed on with
        // this one.
        tags += m_demuxer.flush();
        // What the stream itself declares wins over the playlist's hint.
        if (m_demuxer.codec() != StreamCodec::unknown)
            codec = m_demuxer.codec();
    } else {
        if (isFragmentedMP4(segment)) {
            finish(Error(Failure::unsupported()));
            return;
        }
        qsizetype offset = 0;
        // Audio without a container may have several tags in front. Two of 73 bytes move the
        // offset to 73 and then 146, where the audio starts. The length test keeps the offset
        // within the segment.
        while (const auto length = ID3::tagLength(QByteArrayView(segment).sliced(offset))) {
            if (*length > segment.size() - offset)
                break; // claims more than there is: left in the audio
            tags.append(segment.mid(offset, *length));
            offset += *length;
        }
        audio = segment.mid(offset);
        // Tried in order of cost: the playlist's hint, then the address, then at most the first
        // 4096 bytes of the audio.
        if (codec == StreamCodec::unknown) {
            codec = StreamCodec::guess(std::nullopt, url);
            if (codec == StreamCodec::unknown)
                codec = TransportStreamDemuxer::guessCodec(audio, 0, std::min<qsizetype>(audio.size(), 4096));
        }
    }

    for (const QByteArray &tag : std::as_const(tags)) {
        // Titles go out before the segment's audio. A title repeated in segment after segment is
        // reported once, until it changes.
        const auto title = ID3::streamTitle(ID3::textFrames(tag));
        if (!title || title == m_lastTitle)
            continue;
        m_lastTitle = title;
        emitEvent(Event{Event::Metadata{{{QStringLiteral("StreamTitle"), *title}}}});
        if (m_cancelled)
            return;
    }
    // A segment with nothing but tags gives its titles and leaves the head for the first one with
    // audio.
    if (audio.isEmpty())
        return;
    if (!m_headSent) {
        // Only the first segment with audio is tested; once the head is out, later segments are
        // passed on without another look at the codec.
        if (codec != StreamCodec::mp3 && codec != StreamCodec::aac) {
            finish(Error(Failure::unsupported()));
            return;
        }
        m_headSent = true;
        // What the segments carry, told as it is: no response head to be read back.
        Event::Head head;
        head.protocolName = QStringLiteral("HLS");
        head.statusCode = 200;
        head.contentType = codec == StreamCodec::mp3 ? QStringLiteral("audio/mpeg") : QStringLiteral("audio/aac");
        // Absent when no master playlist named a variant.
        head.bitrate = m_bitrate;
        head.codec = codec;
        head.url = m_mediaURL.value_or(m_startURL);
        emitEvent(Event{std::move(head)});
        if (m_cancelled)
            return;
    }
    emitEvent(Event{Event::Audio{audio}});
}

HLSConnection::HLSConnection(QUrl url, std::optional<QString> text, QString userAgent, SerialQueue &queue, EventHandler onEvent)
    : HLSConnection(std::move(url), std::move(text), std::move(userAgent), queue, std::move(onEvent), Settings())
{
}

HLSConnection::HLSConnection(QUrl url, std::optional<QString> text, QString userAgent, SerialQueue &queue, EventHandler onEvent,
                             Settings settings)
    : d(std::make_shared<Private>(std::move(url), std::move(text), std::move(userAgent), queue, std::move(onEvent), settings))
{
    // Cannot be done in the constructor of Private, where no shared pointer to it exists yet. It
    // must be set before start, as the first transfer already relies on it.
    d->self = d;
}

// Only gives up this share of the state and emits nothing; calls already posted to the queue hold
// their own share until they have run.
HLSConnection::~HLSConnection() = default;

void HLSConnection::start()
{
    // Posted even when called on the queue, unlike the two calls below, so that no event arrives
    // from inside start.
    d->queue().async([d = d] { d->start(); });
}

void HLSConnection::setReadingPaused(bool paused)
{
    // On the queue it takes effect before returning, as when the owner calls it from an event
    // handler.
    if (d->queue().isCurrent())
        d->setReadingPaused(paused);
    else
        d->queue().async([d = d, paused] { d->setReadingPaused(paused); });
}

void HLSConnection::cancel()
{
    // Called on the queue, no event follows its return. From another thread, events may still
    // arrive until the posted call has run.
    if (d->queue().isCurrent())
        d->cancel();
    else
        d->queue().async([d = d] { d->cancel(); });
}
