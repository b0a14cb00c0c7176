/*
 * Writes each image to a PNG file of its own and keeps those files from piling up. The constructor
 * and write() both go through prepare(), which makes the two nested folders and keeps the result
 * in m_folder; until that has worked, clear() deletes nothing. write() remembers its last path in
 * m_previous, so that the next call can delete that file.
 */
#include "Velumora/Model/Services/NotificationPictures.h"

#include "Platform/RuntimeFolder.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QUuid>

NotificationPictures::NotificationPictures(QString runtimeFolder)
    : NotificationPictures(std::move(runtimeFolder), QLatin1String(picturesFolder))
{
}

NotificationPictures::NotificationPictures(QString runtimeFolder, QString folderName)
    : m_runtimeFolder(std::move(runtimeFolder)), m_folderName(std::move(folderName))
{
    // What an earlier run left behind goes first.
    if (prepare())
        clear();
}

NotificationPictures::~NotificationPictures()
{
    clear();
}

std::shared_ptr<NotificationPictures> NotificationPictures::standard()
{
    return std::make_shared<NotificationPictures>(RuntimeFolder::standard());
}

bool NotificationPictures::prepare()
{
    if (m_folder)
        return true;
    if (m_runtimeFolder.isEmpty())
        return false;
    const auto refused = [this](const RuntimeFolder::Refusal &refusal) {
        // onLog is still unset while the constructor runs, so a refusal there logs nothing. The
        // flag is set only together with a logged line, which lets a later write() report the
        // refusal, once.
        if (!m_refusalLogged && onLog) {
            onLog(QStringLiteral("Notifications: no picture folder, ") + refusal.description());
            m_refusalLogged = true;
        }
        return false;
    };
    const auto program = RuntimeFolder::prepare(m_runtimeFolder, QLatin1String(programFolder));
    if (!program)
        return refused(program.error());
    const auto pictures = RuntimeFolder::prepare(*program, m_folderName);
    if (!pictures)
        return refused(pictures.error());
    // Set only when both folders were accepted; after a refusal it stays empty and the next
    // write() tries again.
    m_folder = *pictures;
    return true;
}

std::optional<QString> NotificationPictures::write(const QImage &image)
{
    if (image.isNull() || !prepare())
        return std::nullopt;
    if (m_previous) {
        QFile::remove(*m_previous);
        m_previous.reset();
    }
    const QString path = QDir(*m_folder).filePath(QStringLiteral("track-%1.png").arg(QUuid::createUuid().toString(QUuid::WithoutBraces)));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit()) {
        if (onLog)
            onLog(QStringLiteral("Notifications: cannot write the picture %1").arg(path));
        return std::nullopt;
    }
    m_previous = path;
    return path;
}

void NotificationPictures::clear()
{
    m_previous.reset();
    if (!m_folder)
        return;
    // Links are removed as links, never followed.
    QDir folder(*m_folder);
    // System adds what Files leaves out, such as broken links and sockets; subfolders stay.
    for (const QString &name : folder.entryList(QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot))
        QFile::remove(folder.filePath(name));
}
