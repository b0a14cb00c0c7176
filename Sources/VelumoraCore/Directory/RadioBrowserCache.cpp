/*
 * Keeps reply bodies as files in one folder and hands them back by key. key turns a request into a
 * file stem, read and store both build the file name through path so that they agree on it, and
 * prune recognises the same name shape when it thins the folder out. No index is kept in memory:
 * the file system holds the age and size of an entry. An empty folder name makes read, store and
 * prune do nothing.
 */
#include "VelumoraCore/Directory/RadioBrowserCache.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>

RadioBrowserCache::RadioBrowserCache(QString folder) : m_folder(std::move(folder)) {}

QString RadioBrowserCache::key(const QString &path, const Items &items)
{
    QStringList pairs;
    for (const auto &[name, value] : items)
        pairs.append(name + u'=' + value);
    // Pairs are joined in the order given, so the same pairs in another order get another file.
    const QString text = path + u'?' + pairs.join(u'&');
    const QByteArray digest = QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256);
    // 16 of the 32 digest bytes give 32 hexadecimal digits, the length prune's pattern expects;
    // the two must change together or prune would pass the files by.
    return QString::fromLatin1(digest.first(16).toHex());
}

QString RadioBrowserCache::path(const QString &key) const
{
    return QDir(m_folder).filePath(key + QStringLiteral(".json"));
}

std::optional<QByteArray> RadioBrowserCache::read(const QString &key, std::optional<std::chrono::seconds> maxAge, const QDateTime &now) const
{
    if (m_folder.isEmpty())
        return std::nullopt;
    const QFileInfo info(path(key));
    if (!info.isFile())
        return std::nullopt;
    const QDateTime modified = info.lastModified();
    if (!modified.isValid())
        return std::nullopt;
    // A copy exactly maxAge old still counts: with 60 seconds, an age of 60 passes and 61 does
    // not. A file dated after now gives a negative age and passes too.
    if (maxAge && modified.secsTo(now) > maxAge->count())
        return std::nullopt;
    QFile file(info.filePath());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

void RadioBrowserCache::store(const QString &key, const QByteArray &body) const
{
    if (m_folder.isEmpty())
        return;
    QDir().mkpath(m_folder);
    // QSaveFile writes to a temporary file and replaces the target on commit, so an interrupted
    // write leaves the previous reply intact.
    QSaveFile file(path(key));
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(body);
    (void)file.commit();
}

int RadioBrowserCache::prune(const QDateTime &now, qint64 limit) const
{
    if (m_folder.isEmpty())
        return 0;
    // Only names the cache makes: anything else in the folder is not ours to remove.
    static const QRegularExpression ours(QRegularExpression::anchoredPattern(QStringLiteral("[0-9a-f]{32}\\.json")));
    QFileInfoList files;
    const QFileInfoList listed = QDir(m_folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo &info : listed)
        if (ours.match(info.fileName()).hasMatch() && !info.isSymLink())
            files.append(info);

    int removed = 0;
    const qint64 oldest = std::chrono::duration_cast<std::chrono::seconds>(keptFor).count();
    QFileInfoList kept;
    for (const QFileInfo &info : files) {
        if (info.lastModified().secsTo(now) > oldest) {
            if (QFile::remove(info.filePath()))
                ++removed;
        } else {
            kept.append(info);
        }
    }
    qint64 total = 0;
    for (const QFileInfo &info : kept)
        total += info.size();
    std::stable_sort(kept.begin(), kept.end(), [](const QFileInfo &a, const QFileInfo &b) { return a.lastModified() < b.lastModified(); });
    // Oldest first, until the rest fit: sizes 30, 20 and 10 under a limit of 50 lose only the 30.
    // A file that cannot be removed keeps its share of the total, so the next one is tried.
    for (const QFileInfo &info : kept) {
        if (total <= limit)
            break;
        if (QFile::remove(info.filePath())) {
            ++removed;
            total -= info.size();
        }
    }
    return removed;
}
