/*
 * Hands the model's requests to show or open files over to the desktop, and writes a log line only
 * when something did not go as asked. The log callback may be empty; the request is still carried
 * out, just without a report.
 */
#include "Velumora/App/Adapters/DesktopFileShower.h"

#include <QDesktopServices>
#include <QDir>
#include <QUrl>

DesktopFileShower::DesktopFileShower(QDBusConnection bus, FileReveal::FolderOpener opener)
    : m_reveal(std::move(bus), std::move(opener))
{
}

void DesktopFileShower::reveal(const QString &file, const Log &log)
{
    // The path and the log are captured by value, so the answer does not depend on the caller's
    // references still being valid.
    m_reveal.reveal(file, [file, log](FileReveal::Outcome outcome, const QString &why) {
        if (outcome == FileReveal::Outcome::shown || !log)
            return;
        const QString name = QDir::toNativeSeparators(file);
        if (outcome == FileReveal::Outcome::folderOpened)
            log(QStringLiteral("Show %1: its folder was opened, %2").arg(name, why));
        else
            log(QStringLiteral("Show %1 failed: %2").arg(name, why));
    });
}

void DesktopFileShower::openFolder(const QString &folder, const Log &log)
{
    if (!m_reveal.openFolder(folder) && log)
        log(QStringLiteral("The folder %1 could not be opened").arg(QDir::toNativeSeparators(folder)));
}

void DesktopFileShower::open(const QString &file, const Log &log)
{
    // fromLocalFile keeps characters such as # in a file name part of the path instead of reading
    // them as URL syntax.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(file)) && log)
        log(QStringLiteral("The file %1 could not be opened").arg(QDir::toNativeSeparators(file)));
}
