/*
 * Answers the questions of an update back end and writes each outcome to the log. The hook
 * isBusyRecording steers two answers: it refuses background checks and makes a relaunch wait. A
 * waiting installation lives in m_postponed and m_install, which are set together and cleared
 * together once a poll finds the recording over.
 */
#include "Velumora/App/Shell/AppUpdater.h"

#include "VelumoraCore/AppIdentity.h"
#include "VelumoraCore/Updates/SiteLinks.h"

#include <QLocale>
#include <QLoggingCategory>
#include <QTimer>

namespace {

Q_LOGGING_CATEGORY(updateLog, "org.velumora.Velumora.update", QtInfoMsg)

} // namespace

AppUpdater::AppUpdater(std::chrono::milliseconds installPoll, QObject *parent)
    : QObject(parent), m_installPoll(installPoll)
{
}

// Defined here, where QTimer is a complete type, as the unique_ptr member needs for its deletion.
AppUpdater::~AppUpdater() = default;

AppUpdater &AppUpdater::shared()
{
    // Created on first use and never deleted, so it stays valid through the destruction of static
    // objects at exit.
    static AppUpdater *updater = new AppUpdater();
    return *updater;
}

bool AppUpdater::isSupported()
{
    return false;
}

QString AppUpdater::siteLanguage()
{
    return SiteLinks::language(preferredLocalization(QLocale().uiLanguages()));
}

std::optional<QString> AppUpdater::preferredLocalization(const QStringList &uiLanguages)
{
    for (const QString &language : uiLanguages) {
        // Cuts at the first hyphen or underscore: "uk-UA" and "uk_UA" both become "uk". The user's
        // order decides, so "de-DE", "en-US", "uk" gives "en".
        const QString code = language.section(u'-', 0, 0).section(u'_', 0, 0).toLower();
        if (code == u"uk" || code == u"en")
            return code;
    }
    return std::nullopt;
}

void AppUpdater::setAutomaticallyChecks(bool on)
{
    if (m_automaticallyChecks == on)
        return;
    m_automaticallyChecks = on;
    Q_EMIT automaticallyChecksChanged();
}

void AppUpdater::start()
{
    // Started once, and only where the program updates itself: never here.
    if (hasController() || !isSupported())
        return;
}

void AppUpdater::checkForUpdates()
{
    Q_EMIT activationRequested();
}

std::optional<QString> AppUpdater::feedAddress(const std::optional<QString> &configured) const
{
    if (!configured)
        return std::nullopt;
    return SiteLinks::feedURL(*configured, siteLanguage());
}

Expected<void, AppUpdater::CheckRefused> AppUpdater::mayCheck(CheckKind kind)
{
    // Checks of the other two kinds pass even during a recording.
    if (kind != CheckKind::background || !busy())
        return {};
    write(QStringLiteral("updates: background check skipped, a recording runs"));
    return Unexpected(CheckRefused{AppIdentity::qualified(".update"), 1, QStringLiteral("A recording is in progress.")});
}

bool AppUpdater::shouldPostponeRelaunch(const QString &displayVersion, std::function<void()> install)
{
    // False lets the caller go on with the relaunch itself; install is then neither kept nor
    // called.
    if (!busy())
        return false;
    write(QStringLiteral("updates: ") + displayVersion + QStringLiteral(" waits for the recording to end"));
    installWhenNotRecording(std::move(install));
    return true;
}

void AppUpdater::installWhenNotRecording(std::function<void()> install)
{
    // A new postponement replaces the waiting one; the installation it held back is not run.
    m_postponed = std::make_unique<QTimer>();
    m_install = std::move(install);
    m_postponed->setInterval(m_installPoll);
    // The timer repeats and each tick asks again, so with the default interval an ended recording
    // is noticed up to five seconds later.
    connect(m_postponed.get(), &QTimer::timeout, this, [this] {
        if (busy())
            return;
        write(QStringLiteral("updates: the recording ended, installing"));
        // Moved to a local and cleared before the call, so that isPostponed() is already false
        // while install runs and install may postpone again without overwriting itself.
        const std::function<void()> install = std::move(m_install);
        m_install = nullptr;
        // The timer is inside its own signal: it goes once control returns to the event loop.
        m_postponed.release()->deleteLater();
        if (install)
            install();
    });
    m_postponed->start();
}

bool AppUpdater::isPostponed() const
{
    return m_postponed != nullptr;
}

void AppUpdater::updaterWillRelaunch()
{
    if (willRelaunch)
        willRelaunch();
}

void AppUpdater::foundUpdate(const QString &displayVersion, const QString &version)
{
    write(QStringLiteral("updates: found ") + displayVersion + QStringLiteral(" (") + version + u')');
}

void AppUpdater::foundNoUpdate()
{
    write(QStringLiteral("updates: this is the newest version"));
}

void AppUpdater::checkEnded(const QString &errorDescription)
{
    write(QStringLiteral("updates: check ended: ") + errorDescription);
}

void AppUpdater::write(const QString &line)
{
    // The line is passed as an argument, not as the format, so a percent sign in a version or
    // error text is printed as it is.
    qCInfo(updateLog, "%s", qUtf8Printable(line));
    if (log)
        log(line);
}

bool AppUpdater::busy() const
{
    // A hook set to an empty function counts as not recording.
    return isBusyRecording && isBusyRecording();
}
