#include "Velumora/System/LastFMClient.h"

#include "Platform/BoundedReply.h"
#include "Platform/SecretStore.h"
#include "Platform/UserDefaults.h"
#include "VelumoraCore/AppIdentity.h"
#include "VelumoraCore/BuildInfo.h"
#include "VelumoraCore/DataFile.h"
#include "VelumoraCore/Metadata/JsonDate.h"
#include "VelumoraCore/UserAgent.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <cmath>

namespace {

Q_LOGGING_CATEGORY(lastfmLog, "velumora.lastfm")

constexpr int requestTimeoutMs = 20000;
constexpr qint64 invalidSession = 9;
constexpr qint64 tokenNotAuthorized = 14;

// Error codes that say nothing against the track itself: the service is busy or down (8, 11, 16,
// 29), the key or the signature is wrong (10, 13, 26), or the request lacked something (4). The
// walk stops and keeps the queue, so that one bad key cannot empty it.
bool keepsTheQueue(qint64 code)
{
    switch (code) {
    case 4:
    case 8:
    case 10:
    case 11:
    case 13:
    case 16:
    case 26:
    case 29:
        return true;
    default:
        return false;
    }
}

// The fixed texts a failure is shown as: Ukrainian keys, translated where they are shown (the
// listener may switch the language while one is on screen).
const char noAnswer[] = "Last.fm не відповів";
const char noConnection[] = "Немає зв’язку з Last.fm. Перевірте з’єднання з інтернетом і спробуйте ще раз.";
const char keyRefused[] = "Last.fm не приймає ключ цієї збірки Velumora.";
const char serviceDown[] = "Last.fm зараз не працює. Спробуйте пізніше.";
const char tooManyRequests[] = "Last.fm просить зачекати: забагато запитів. Спробуйте пізніше.";
const char accessNotGranted[] = "Last.fm не підтвердив доступ. Спробуйте підключитися ще раз.";
const char requestRefused[] = "Last.fm відхилив запит.";

LastFMClient::Failure messageFailure(QString text)
{
    return {LastFMClient::Failure::Kind::message, 0, std::move(text)};
}

// A test server may be plain http on loopback; anything else must be https.
bool acceptableEndpoint(const QUrl &url)
{
    if (!url.isValid())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    if (url.scheme() != QLatin1String("http"))
        return false;
    if (url.host() == QLatin1String("localhost"))
        return true;
    const QHostAddress host(url.host());
    return !host.isNull() && host.isLoopback();
}

// The name and key of a session object, when both are texts.
std::optional<std::pair<QString, QString>> sessionOf(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue name = object.value(QLatin1String("name"));
    const QJsonValue key = object.value(QLatin1String("key"));
    if (!name.isString() || !key.isString())
        return std::nullopt;
    return std::pair{name.toString(), key.toString()};
}

// Compact, dates as seconds since 2001, every "/" inside a string escaped. Outside strings JSON has
// no slashes, so escaping every one in the compact text escapes exactly those in strings.
QByteArray encodeQueue(const QList<PlayedTrack> &tracks)
{
    QJsonArray array;
    for (const PlayedTrack &track : tracks)
        array.append(track.toJson(JsonDate::Form::referenceSeconds));
    QByteArray data = QJsonDocument(array).toJson(QJsonDocument::Compact);
    data.replace("/", "\\/");
    return data;
}

std::optional<QList<PlayedTrack>> decodeQueue(const QByteArray &data)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QList<PlayedTrack> tracks;
    for (const QJsonValue &value : document.array()) {
        auto track = PlayedTrack::fromJson(value, JsonDate::Form::referenceSeconds);
        if (!track)
            return std::nullopt;
        tracks.append(*track);
    }
    return tracks;
}

} // namespace

QString LastFMClient::Failure::description() const
{
    switch (kind) {
    case Kind::message:
        return text;
    case Kind::transport:
        return QString::fromUtf8(noConnection);
    case Kind::api:
        switch (code) {
        case 10: // invalid key
        case 26: // suspended key
            return QString::fromUtf8(keyRefused);
        case 8:  // operation failed
        case 11: // service offline
        case 16: // temporary error
            return QString::fromUtf8(serviceDown);
        case 29:
            return QString::fromUtf8(tooManyRequests);
        case 4:  // invalid token
        case 14: // token not authorized
        case 15: // token expired
            return QString::fromUtf8(accessNotGranted);
        default:
            return QString::fromUtf8(requestRefused);
        }
    }
    return QString::fromUtf8(requestRefused);
}

LastFMClient::LastFMClient(std::optional<QString> queueFile, QObject *parent)
    : LastFMClient(std::move(queueFile), Options(), parent)
{
}

LastFMClient::LastFMClient(std::optional<QString> queueFile, Options options, QObject *parent)
    : LastFMAccount(parent), m_options(std::move(options))
{
    if (queueFile)
        m_queue.emplace(std::move(*queueFile), [this](const QString &line) { log(QStringLiteral("Last.fm: ") + line); });
    m_credentials = m_options.credentials ? *m_options.credentials
                                          : LastFMCredentials::fromInfoDictionary(BuildInfo::mainInfoDictionary());
    m_endpoint = LastFM::endpoint();
    if (!m_options.endpoint.isEmpty()) {
        if (acceptableEndpoint(m_options.endpoint))
            m_endpoint = m_options.endpoint;
        else
            log(QStringLiteral("Last.fm: ignoring a service address that is neither https nor loopback"));
    }
    m_secrets = std::make_unique<SecretStore>(m_options.secretService.isEmpty() ? AppIdentity::qualified(".lastfm")
                                                                                : m_options.secretService);
    m_network = new QNetworkAccessManager(this);
    m_pollTimer.setSingleShot(true);
    m_pollTimer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_pollTimer, &QTimer::timeout, this, &LastFMClient::requestSession);

    if (m_options.readScrobbling)
        m_isScrobbling = m_options.readScrobbling().value_or(true);

    if (!m_credentials) {
        m_state = State::unavailable();
    } else {
        m_state = State::disconnected();
        loadSession();
        // A keyring that starts after the program (or again) may hold the session.
        SecretStore::watchForStore(this, [this] {
            if (m_state == State::disconnected())
                loadSession();
        });
    }
    loadQueue();
}

LastFMClient::Options LastFMClient::withSettings(std::shared_ptr<UserDefaults> defaults, Options options)
{
    if (!defaults)
        return options;
    static const QString key = QStringLiteral("lastfmScrobbling");
    options.readScrobbling = [defaults] { return defaults->boolean(key); };
    options.writeScrobbling = [defaults](bool on) { defaults->set(key, on); };
    return options;
}

LastFMClient::~LastFMClient()
{
    // Replies still running would otherwise report into a half-destroyed client.
    ++m_connectGeneration;
    m_walkRunning = false;
    for (QNetworkReply *reply : m_network->findChildren<QNetworkReply *>()) {
        reply->disconnect(this);
        reply->abort();
    }
}

void LastFMClient::setIsScrobbling(bool on)
{
    const bool changed = on != m_isScrobbling;
    m_isScrobbling = on;
    if (m_options.writeScrobbling)
        m_options.writeScrobbling(on);
    if (changed)
        Q_EMIT isScrobblingChanged();
}

void LastFMClient::setState(State state)
{
    if (state == m_state)
        return;
    m_state = std::move(state);
    Q_EMIT stateChanged();
}

void LastFMClient::log(const QString &line) const
{
    if (m_options.onLog)
        m_options.onLog(line);
    else
        qCInfo(lastfmLog).noquote() << line;
}

namespace {

// The outcome of a finished request.
Expected<QJsonObject, LastFMClient::Failure> outcome(QNetworkReply &reply, BoundedReply::Body &body)
{
    using Failure = LastFMClient::Failure;
    // The HTTP status is not examined: the service answers its errors with a JSON body under an
    // error status, so only a request that got no answer at all is a transport failure.
    const bool answered = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    const std::optional<QByteArray> taken = BoundedReply::take(reply, body);
    if (!taken)
        return Unexpected(messageFailure(QString::fromUtf8(noAnswer)));
    const QByteArray &data = *taken;
    if (reply.error() != QNetworkReply::NoError && !answered) {
        // The platform's words name the request's address; they stay inside the failure.
        return Unexpected(Failure{Failure::Kind::transport, qint64(reply.error()), reply.errorString()});
    }
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(data, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return Unexpected(messageFailure(QString::fromUtf8(noAnswer)));
    if (!document.isObject())
        return Unexpected(messageFailure(QString::fromUtf8(noAnswer)));
    const QJsonObject object = document.object();
    const QJsonValue error = object.value(QLatin1String("error"));
    if (error.isDouble()) {
        const double number = error.toDouble();
        if (std::isfinite(number) && number == std::trunc(number) && std::abs(number) < 9.0e15) {
            const auto code = qint64(number);
            const QJsonValue message = object.value(QLatin1String("message"));
            return Unexpected(Failure{Failure::Kind::api, code,
                                      message.isString() ? message.toString() : QStringLiteral("Last.fm %1").arg(code)});
        }
    }
    return object;
}

} // namespace

QNetworkReply *LastFMClient::call(const LastFM::Parameters &parameters, ReplyHandler handler)
{
    if (!m_credentials) {
        const Reply failed = Unexpected(messageFailure(QStringLiteral("no key")));
        handler(failed);
        (void)failed.has_value();
        return nullptr;
    }
    QNetworkRequest request(m_endpoint);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    request.setHeader(QNetworkRequest::UserAgentHeader, UserAgent::standard());
    request.setTransferTimeout(requestTimeoutMs);
    QNetworkReply *reply = m_network->post(request, LastFM::body(parameters, m_credentials->secret));
    const std::shared_ptr<BoundedReply::Body> body = BoundedReply::collect(reply, answerLimit);
    QObject::connect(reply, &QNetworkReply::finished, this, [reply, body, handler = std::move(handler)] {
        reply->deleteLater();
        const Reply result = outcome(*reply, *body);
        handler(result);
        // A handler whose job has ended leaves the answer unread on purpose.
        (void)result.has_value();
    });
    return reply;
}

// Connecting.

void LastFMClient::connect()
{
    if (!m_credentials)
        return;
    stopConnectJob();
    setState(State::connecting());
    m_connectRunning = true;
    const quint64 generation = ++m_connectGeneration;
    const LastFM::Parameters parameters{{QStringLiteral("method"), QStringLiteral("auth.getToken")},
                                        {QStringLiteral("api_key"), m_credentials->key}};
    m_connectReply = call(parameters, [this, generation](const Reply &reply) {
        if (generation != m_connectGeneration)
            return;
        if (!reply) {
            connectFailed(reply.error());
            return;
        }
        const QJsonValue token = reply->value(QLatin1String("token"));
        if (!token.isString()) {
            connectFailed(messageFailure(QString::fromUtf8(noAnswer)));
            return;
        }
        m_token = token.toString();
        const QUrl page = LastFM::authURL(m_credentials->key, m_token);
        if (m_options.openURL)
            m_options.openURL(page);
        else
            QDesktopServices::openUrl(page);
        m_tries = 0;
        m_pollTimer.start(m_options.pollInterval);
    });
}

void LastFMClient::requestSession()
{
    if (!m_connectRunning || !m_credentials)
        return;
    const quint64 generation = m_connectGeneration;
    const LastFM::Parameters parameters{{QStringLiteral("method"), QStringLiteral("auth.getSession")},
                                        {QStringLiteral("api_key"), m_credentials->key},
                                        {QStringLiteral("token"), m_token}};
    m_connectReply = call(parameters, [this, generation](const Reply &reply) {
        if (generation != m_connectGeneration)
            return;
        if (reply) {
            if (const auto session = sessionOf(reply->value(QLatin1String("session")))) {
                m_connectRunning = false;
                m_token.clear();
                saveSession(session->first, session->second);
                m_sessionKey = session->second;
                setState(State::connected(session->first));
                sendWaiting();
                return;
            }
        } else if (reply.error().kind != Failure::Kind::api || reply.error().code != tokenNotAuthorized) {
            connectFailed(reply.error());
            return;
        }
        // Not authorized yet.
        if (++m_tries >= sessionTries) {
            m_connectRunning = false;
            m_token.clear();
            setState(State::disconnected());
            return;
        }
        m_pollTimer.start(m_options.pollInterval);
    });
}

void LastFMClient::connectFailed(const Failure &failure)
{
    m_connectRunning = false;
    m_token.clear();
    // The kind and its number only: the words of the failure may carry the request.
    switch (failure.kind) {
    case Failure::Kind::api:
        log(QStringLiteral("Last.fm: connecting failed, service error %1").arg(failure.code));
        break;
    case Failure::Kind::transport:
        log(QStringLiteral("Last.fm: connecting failed, network error %1").arg(failure.code));
        break;
    case Failure::Kind::message:
        log(QStringLiteral("Last.fm: connecting failed, no usable answer"));
        break;
    }
    setState(State::failed(failure.description()));
}

void LastFMClient::stopConnectJob()
{
    ++m_connectGeneration;
    m_connectRunning = false;
    m_pollTimer.stop();
    m_token.clear();
    if (m_connectReply)
        m_connectReply->abort();
    m_connectReply.clear();
}

void LastFMClient::cancelConnect()
{
    stopConnectJob();
    setState(m_credentials ? State::disconnected() : State::unavailable());
}

void LastFMClient::disconnect()
{
    stopConnectJob();
    m_secrets->remove(QLatin1String(sessionAccount));
    m_sessionKey.reset();
    setState(m_credentials ? State::disconnected() : State::unavailable());
}

// Now playing and the scrobble rule.

void LastFMClient::nowPlaying(const PlayedTrack &track)
{
    if (!m_isScrobbling || !m_credentials || !m_sessionKey)
        return;
    const auto parameters = LastFM::nowPlaying(track, m_credentials->key, *m_sessionKey);
    if (!parameters)
        return;
    // Fire and forget: a lost announcement is not worth a retry.
    call(*parameters, [](const Reply &) {});
}

void LastFMClient::trackEnded(const PlayedTrack &track, bool finished)
{
    if (!m_isScrobbling || m_state.kind != StateCase::connected)
        return;
    if (!track.artist)
        return;
    const double heard = track.heard(m_options.now ? m_options.now() : QDateTime::currentDateTimeUtc());
    double threshold = finished ? 120 : 240;
    if (track.details && track.details->duration && *track.details->duration > 0) {
        const double duration = *track.details->duration;
        if (duration <= 30)
            return;
        threshold = std::min(duration / 2, 240.0);
    }
    if (!(heard >= threshold))
        return;
    // A reopened entry ends again with the same id and start: it was already counted.
    if (m_accepted.contains(track.id))
        return;
    m_accepted.insert(track.id);
    m_waiting.append(track);
    if (m_waiting.size() > queueLimit)
        m_waiting.remove(0, m_waiting.size() - queueLimit);
    Q_EMIT waitingChanged();
    saveQueue();
    sendWaiting();
}

// The send walk.

void LastFMClient::sendWaiting()
{
    if (!m_credentials || !m_sessionKey || m_waiting.isEmpty())
        return;
    if (m_walkRunning) {
        m_sendAgain = true;
        return;
    }
    m_walkRunning = true;
    m_sendAgain = false;
    m_walk = m_waiting;
    m_walkIndex = 0;
    m_handled.clear();
    sendNext();
}

void LastFMClient::sendNext()
{
    while (m_walkIndex < m_walk.size() && !m_walk.at(m_walkIndex).artist) {
        m_handled.insert(m_walk.at(m_walkIndex).id);
        ++m_walkIndex;
    }
    // Done, or the account was forgotten meanwhile: what is left waits for the next session.
    if (m_walkIndex >= m_walk.size() || !m_credentials || !m_sessionKey) {
        finishWalk();
        return;
    }
    const PlayedTrack &track = m_walk.at(m_walkIndex);
    const auto parameters = LastFM::scrobble(track, m_credentials->key, *m_sessionKey);
    const QUuid id = track.id;
    call(*parameters, [this, id](const Reply &reply) {
        if (!m_walkRunning)
            return;
        if (reply) {
            m_handled.insert(id);
        } else if (reply.error().kind != Failure::Kind::api) {
            finishWalk();
            return;
        } else if (reply.error().code == invalidSession) {
            // What the service accepted before the refusal leaves the queue first.
            finishWalk();
            disconnect();
            return;
        } else if (keepsTheQueue(reply.error().code)) {
            finishWalk();
            return;
        } else {
            // The service refused this track: it is dropped.
            m_handled.insert(id);
        }
        ++m_walkIndex;
        sendNext();
    });
}

void LastFMClient::finishWalk()
{
    m_walkRunning = false;
    const qsizetype before = m_waiting.size();
    m_waiting.removeIf([this](const PlayedTrack &track) { return m_handled.contains(track.id); });
    m_handled.clear();
    m_walk.clear();
    if (m_waiting.size() != before)
        Q_EMIT waitingChanged();
    saveQueue();
    if (m_sendAgain) {
        m_sendAgain = false;
        // Later, so that a caller in the middle of a reply does not recurse.
        QMetaObject::invokeMethod(this, &LastFMClient::sendWaiting, Qt::QueuedConnection);
    }
}

// The queue file.

void LastFMClient::loadQueue()
{
    if (!m_queue)
        return;
    // A file that cannot be read or decoded is kept aside by the first save.
    const auto bytes = m_queue->read();
    if (!bytes)
        return;
    const auto tracks = decodeQueue(*bytes);
    if (!tracks) {
        m_queue->reject(QStringLiteral("not a scrobble queue"));
        return;
    }
    m_waiting = *tracks;
    for (const PlayedTrack &track : std::as_const(m_waiting))
        m_accepted.insert(track.id);
}

void LastFMClient::saveQueue()
{
    if (!m_queue)
        return;
    // A queue that cannot be written, or whose unreadable file cannot be kept aside, lives in
    // memory until a later save succeeds.
    (void)m_queue->write(encodeQueue(m_waiting));
}

// The session in the secret store.

void LastFMClient::loadSession()
{
    // Asked without waiting: a nested wait here would run the program's other events (a second
    // start's hand-over, a click) in the middle of its start-up.
    const QPointer<LastFMClient> self(this);
    const quint64 generation = m_connectGeneration;
    m_secrets->read(QLatin1String(sessionAccount), [self, generation](const Expected<std::optional<QByteArray>, SecretStore::Error> &stored) {
        // Nothing stored, or a store that failed: the client stays as it is.
        if (!stored || !stored->has_value())
            return;
        // A connect or a disconnect since then knows better than the store.
        if (!self || generation != self->m_connectGeneration || self->m_state != State::disconnected())
            return;
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(**stored, &error);
        if (error.error != QJsonParseError::NoError)
            return;
        if (const auto session = sessionOf(document.object())) {
            self->m_sessionKey = session->second;
            self->setState(State::connected(session->first));
        }
    });
}

void LastFMClient::saveSession(const QString &name, const QString &key)
{
    const QByteArray data = QJsonDocument(QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("key"), key}})
                                .toJson(QJsonDocument::Compact);
    m_secrets->remove(QLatin1String(sessionAccount));
    QPointer<LastFMClient> self(this);
    m_secrets->write(QLatin1String(sessionAccount), data, [self](const Expected<void, SecretStore::Error> &saved) {
        if (saved || !self || self->m_sessionUnsavedLogged)
            return;
        self->m_sessionUnsavedLogged = true;
        self->log(QStringLiteral("Last.fm: no secret store (%1); the session is kept until the program ends")
                      .arg(saved.error().message));
    });
}
