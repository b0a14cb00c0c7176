/*
 * Asks the file manager over D-Bus to show a file and opens the file's folder when there is no bus
 * or the call fails. Each path ends in one call of `done`, which is not tested and so must not be
 * empty. Without a bus that call comes before reveal() returns.
 */
#include "Platform/FileReveal.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFileInfo>
#include <QPointer>

namespace {

// A file manager started by the bus for the call may take a moment; longer means none answers.
constexpr int callTimeoutMs = 5000;

} // namespace

// An empty opener is replaced here, so openFolder() can call m_opener untested.
FileReveal::FileReveal(QDBusConnection bus, FolderOpener opener, QObject *parent)
    : QObject(parent), m_bus(std::move(bus)),
      m_opener(opener ? std::move(opener) : FolderOpener([](const QUrl &folder) { return QDesktopServices::openUrl(folder); }))
{
}

bool FileReveal::openFolder(const QString &folder)
{
    return m_opener(QUrl::fromLocalFile(folder));
}

void FileReveal::reveal(const QString &file, Done done)
{
    // A relative name is resolved now: "a.txt" in /tmp gives /tmp/a.txt, and /tmp as the folder to
    // fall back on.
    const QString absolute = QFileInfo(file).absoluteFilePath();
    const QString folder = QFileInfo(absolute).absolutePath();
    // Copies the folder and `done`, since it may run long after reveal() has returned.
    const auto fallBack = [this, folder, done](const QString &why) {
        if (openFolder(folder))
            done(Outcome::folderOpened, why);
        else
            done(Outcome::failed, why + QStringLiteral("; the folder could not be opened either"));
    };
    if (!m_bus.isConnected()) {
        fallBack(QStringLiteral("no session bus"));
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(service), QLatin1String(path), QLatin1String(interface),
                                                       QStringLiteral("ShowItems"));
    // The URI in its encoded form: a file name may hold any character.
    call << QStringList{QString::fromUtf8(QUrl::fromLocalFile(absolute).toEncoded())} << QString();
    // The watcher is this object's child: if the object is destroyed first, `done` is not called.
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, callTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [watcher, done, fallBack] {
        watcher->deleteLater();
        const QDBusPendingReply<> reply = *watcher;
        if (reply.isError())
            fallBack(QStringLiteral("the file manager did not answer (%1)").arg(reply.error().name()));
        else
            done(Outcome::shown, QString());
    });
}
