/*
 * Stores, reads and removes secrets through QtKeychain jobs, one job per call. newJob sets up each
 * job, and finish passes the outcome of a write or removal to its function; the two reads
 * translate their own results. One read blocks in a local event loop with a time-out, the other
 * returns at once and reports later. In both, a missing entry is an empty optional and not an
 * error. watchForStore reports when the store's name appears on the session bus.
 */
#include "Platform/SecretStore.h"

#include <qt6keychain/keychain.h>

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QEventLoop>
#include <QTimer>

namespace {

SecretStore::Error errorOf(const QKeychain::Job &job)
{
    QString message = job.errorString();
    if (message.isEmpty())
        message = QStringLiteral("secret store error %1").arg(int(job.error()));
    return SecretStore::Error{message};
}

// Jobs delete themselves once they have reported; never fall back to a plain settings file.
template <typename Job>
Job *newJob(const QString &service, const QString &account)
{
    auto *job = new Job(service);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(account);
    return job;
}

void finish(QKeychain::Job *job, SecretStore::Done done)
{
    QObject::connect(job, &QKeychain::Job::finished, job, [done = std::move(done)](QKeychain::Job *finished) {
        if (!done)
            return;
        // A missing entry counts as success: removing what is not there leaves the wanted state.
        if (finished->error() == QKeychain::NoError || finished->error() == QKeychain::EntryNotFound)
            done({});
        else
            done(Unexpected(errorOf(*finished)));
    });
}

} // namespace

SecretStore::SecretStore(QString service) : m_service(std::move(service)) {}

Expected<std::optional<QByteArray>, SecretStore::Error> SecretStore::read(const QString &account, int timeoutMs) const
{
    auto *job = newJob<QKeychain::ReadPasswordJob>(m_service, account);
    // Three levels: no outcome means no answer yet, an Expected holds an error or an answer, and
    // an empty inner optional means the store has no such entry.
    std::optional<Expected<std::optional<QByteArray>, Error>> outcome;
    QEventLoop loop;
    // The loop is the context: should the store answer after the time-out, nothing is called.
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job *) {
        if (job->error() == QKeychain::NoError)
            outcome = std::optional<QByteArray>(job->binaryData());
        else if (job->error() == QKeychain::EntryNotFound)
            outcome = std::optional<QByteArray>();
        else
            outcome = Unexpected(errorOf(*job));
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    job->start();
    // An answer given inside start would have called quit before the loop ran, which has no
    // effect; exec would then wait for the whole time-out. User input is held back, but other
    // events still run during the wait.
    if (!outcome)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!outcome)
        return Unexpected(Error{QStringLiteral("the secret store did not answer within %1 ms").arg(timeoutMs)});
    return *outcome;
}

void SecretStore::read(const QString &account, std::function<void(const Expected<std::optional<QByteArray>, Error> &)> done) const
{
    auto *job = newJob<QKeychain::ReadPasswordJob>(m_service, account);
    QObject::connect(job, &QKeychain::Job::finished, job, [job, done = std::move(done)](QKeychain::Job *) {
        // On this thread's event loop: the caller's other events run meanwhile, not inside a wait.
        if (!done)
            return;
        if (job->error() == QKeychain::NoError)
            done(std::optional<QByteArray>(job->binaryData()));
        else if (job->error() == QKeychain::EntryNotFound)
            done(std::optional<QByteArray>());
        else
            done(Unexpected(errorOf(*job)));
    });
    job->start();
}

void SecretStore::watchForStore(QObject *context, std::function<void()> appeared)
{
    // Owned by the context and gone with it. Only a new registration is reported, not a store
    // already on the bus.
    auto *watcher = new QDBusServiceWatcher(QLatin1String(busName), QDBusConnection::sessionBus(),
                                            QDBusServiceWatcher::WatchForRegistration, context);
    QObject::connect(watcher, &QDBusServiceWatcher::serviceRegistered, context,
                     [appeared = std::move(appeared)](const QString &) {
                         if (appeared)
                             appeared();
                     });
}

void SecretStore::write(const QString &account, const QByteArray &secret, Done done) const
{
    auto *job = newJob<QKeychain::WritePasswordJob>(m_service, account);
    // Text rather than binary, so the store shows the item as it is (secret-tool lookup).
    job->setTextData(QString::fromUtf8(secret));
    // Connected before start, so that an early answer is not missed.
    finish(job, std::move(done));
    job->start();
}

void SecretStore::remove(const QString &account, Done done) const
{
    auto *job = newJob<QKeychain::DeletePasswordJob>(m_service, account);
    finish(job, std::move(done));
    job->start();
}
