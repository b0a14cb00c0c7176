/*
 * Recognizes heard samples through whichever backend the current token selects. The token comes
 * from setToken() or, read asynchronously, from the secret store; both end in useToken(), which
 * replaces the backend and reports the change. recognize() prepares the clip on a queue, then
 * returns to this object's thread to ask the backend. A generation counter settles the race
 * between a slow store read and a token set meanwhile. Callbacks that may come late hold a
 * QPointer and do nothing once the service is gone.
 */
#include "Velumora/System/RecognitionService.h"

#include "Platform/SecretStore.h"
#include "Platform/UserDefaults.h"
#include "Velumora/System/AudDBackend.h"
#include "Velumora/System/NoRecognitionBackend.h"
#include "Velumora/System/RecognitionError.h"
#include "VelumoraCore/AppIdentity.h"

#include <QHostAddress>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

#include <optional>

namespace {

Q_LOGGING_CATEGORY(recognitionLog, "velumora.recognition")

bool acceptableAddress(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    if (url.scheme() != QLatin1String("http"))
        return false;
    if (url.host() == QLatin1String("localhost"))
        return true;
    const QHostAddress host(url.host());
    // A host name leaves the QHostAddress null, so over plain http only localhost or a loopback IP
    // literal passes.
    return !host.isNull() && host.isLoopback();
}

} // namespace

RecognitionService::Options RecognitionService::withSettings(const UserDefaults &defaults, Options options)
{
    // A missing or empty setting keeps the address already in the options; whether the address is
    // acceptable is checked in the constructor.
    if (const std::optional<QString> address = defaults.string(QLatin1String(addressKey)); address && !address->isEmpty())
        options.address = QUrl(*address, QUrl::StrictMode);
    return options;
}

bool RecognitionService::isTokenText(const QString &token)
{
    if (token.isEmpty() || token.size() > longestToken)
        return false;
    // Only printable ASCII without the space passes; a tab, a line break or a Cyrillic letter
    // fails the whole token.
    for (const QChar c : token)
        if (c.unicode() < 0x21 || c.unicode() > 0x7e)
            return false;
    return true;
}

RecognitionService::RecognitionService(QObject *parent) : RecognitionService(Options(), parent) {}

RecognitionService::RecognitionService(Options options, QObject *parent)
    : QObject(parent),
      m_options(std::move(options)),
      m_address(QUrl(QLatin1String(AudDBackend::standardAddress))),
      m_backend(std::make_unique<NoRecognitionBackend>()),
      m_queue(AppIdentity::qualified(".recognition"))
{
    // m_address already holds the standard address, so an empty or refused option leaves that one
    // in use.
    if (!m_options.address.isEmpty()) {
        if (acceptableAddress(m_options.address))
            m_address = m_options.address;
        else
            log(QStringLiteral("Recognition: ignoring a service address that is neither https nor loopback"));
    }
    m_secrets = std::make_unique<SecretStore>(m_options.secretService.isEmpty() ? AppIdentity::qualified(".recognition")
                                                                                : m_options.secretService);
    // Must exist before loadToken(), because a token found there builds a backend on this manager.
    m_network = new QNetworkAccessManager(this);
    loadToken();
    // A keyring that starts after the program (or again) may hold the token.
    SecretStore::watchForStore(this, [this] {
        // A token already in use is not replaced when a store appears.
        if (!isConfigured())
            loadToken();
    });
}

RecognitionService::~RecognitionService()
{
    m_queue.stop();
    // Requests still running would otherwise answer into a model that is going away.
    for (QNetworkReply *reply : m_network->findChildren<QNetworkReply *>()) {
        // abort() emits finished() at once, so the connections are cut first; otherwise the
        // handlers would run during destruction.
        reply->disconnect();
        reply->abort();
    }
}

QUrl RecognitionService::tokenPage() const
{
    return QUrl(QLatin1String(AudDBackend::tokenPage));
}

void RecognitionService::recognize(const QList<float> &samples, double sampleRate, Done done)
{
    // Nobody to ask: no audio work either.
    if (!m_backend->isConfigured()) {
        // The empty clip is a placeholder; an unconfigured backend still gets the call, so the
        // answer takes the usual path through done.
        m_backend->recognize(RecognitionClip{}, std::move(done));
        return;
    }
    const QPointer<RecognitionService> self(this);
    QObject *context = this;
    // The lambda holds its own copies of the samples and of done, since the caller's may be gone
    // by the time it runs.
    m_queue.async([self, context, samples, sampleRate, done = std::move(done)] {
        std::optional<RecognitionClip> clip = RecognitionClip::make(samples, sampleRate);
        // Backends are to be asked on the main thread, so the clip is posted back there, and self
        // is checked there before use.
        QMetaObject::invokeMethod(
            context,
            [self, clip = std::move(clip), done] {
                if (!self)
                    return;
                if (!clip) {
                    if (done)
                        done(RecognitionResult::failure(RecognitionError::preparationMessage(), QStringLiteral("audio format")));
                    return;
                }
                // The backend is looked up now, not when recognize() was called, so a token
                // changed during the preparation already applies.
                self->m_backend->recognize(*clip, done);
            },
            Qt::QueuedConnection);
    });
}

bool RecognitionService::setToken(const QString &token)
{
    const QString trimmed = token.trimmed();
    // Empty text is let through because it means removing the token; a malformed one returns
    // before anything changes, and the current token stays.
    if (!trimmed.isEmpty() && !isTokenText(trimmed))
        return false;
    // Makes a store read still under way stale: one begun at generation 0 finds 1 here and drops
    // its token, also when the listener has just removed theirs.
    ++m_tokenGeneration;
    const QString account = QLatin1String(tokenAccount);
    if (trimmed.isEmpty()) {
        m_secrets->remove(account);
        useToken(QString());
        return true;
    }
    const QPointer<RecognitionService> self(this);
    m_secrets->write(account, trimmed.toUtf8(), [self](const Expected<void, SecretStore::Error> &saved) {
        // A failed save is logged once per service, however many tokens are set afterwards.
        if (saved || !self || self->m_unsavedLogged)
            return;
        self->m_unsavedLogged = true;
        self->log(QStringLiteral("Recognition: no secret store (%1); the token is kept until the program ends").arg(saved.error().message));
    });
    // Does not wait for the write, so the token works in this run even if saving fails.
    useToken(trimmed);
    return true;
}

void RecognitionService::loadToken()
{
    const QPointer<RecognitionService> self(this);
    // Taken before the read starts, to be compared when the answer arrives.
    const quint64 generation = m_tokenGeneration;
    m_secrets->read(QLatin1String(tokenAccount), [self, generation](const Expected<std::optional<QByteArray>, SecretStore::Error> &stored) {
        // Nothing stored, or a store that failed: recognition stays as it is.
        if (!stored || !stored->has_value())
            return;
        // The listener's own choice since then knows better than the store.
        if (!self || generation != self->m_tokenGeneration)
            return;
        const QString token = QString::fromUtf8(**stored).trimmed();
        // Stored text passes the same test as typed text; if it fails, the present backend stays.
        if (isTokenText(token))
            self->useToken(token);
    });
}

void RecognitionService::useToken(const QString &token)
{
    // The assignment destroys the previous backend, so no reference to it may be kept across this
    // call.
    if (token.isEmpty())
        m_backend = std::make_unique<NoRecognitionBackend>();
    else
        m_backend = std::make_unique<AudDBackend>(m_network, m_address, token, m_options.transferTimeout);
    // Called after the swap, so a listener asking isConfigured() sees the new state.
    if (onConfigurationChanged)
        onConfigurationChanged();
}

void RecognitionService::log(const QString &line) const
{
    if (m_options.onLog)
        m_options.onLog(line);
    else
        qCInfo(recognitionLog).noquote() << line;
}
