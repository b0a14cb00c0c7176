#pragma once

// The directory's replies kept on disk, byte for byte: a fresh copy answers the country and tag
// lists for a day without the network, and any copy answers when no server does. One file per
// request, named by a hash of its path and items; its modification time is its age.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <chrono>
#include <optional>
#include <utility>

class RadioBrowserCache {
public:
    using Items = QList<std::pair<QString, QString>>;

    // Files older than this, and the oldest beyond the size limit, go at start.
    static constexpr std::chrono::hours keptFor {24 * 30};
    static constexpr qint64 sizeLimit = 50LL * 1024 * 1024;

    // An empty folder caches nothing.
    explicit RadioBrowserCache(QString folder);

    [[nodiscard]] const QString &folder() const { return m_folder; }

    // 32 lower-case hexadecimal digits: the first half of SHA-256 of "path?name=value&…"
    // (unencoded; the "?" also without items).
    [[nodiscard]] static QString key(const QString &path, const Items &items);

    // The stored reply when it is at most maxAge old at `now` (a file dated later counts as
    // fresh); none when there is no such file or it cannot be read. No maxAge: any age.
    [[nodiscard]] std::optional<QByteArray> read(const QString &key, std::optional<std::chrono::seconds> maxAge,
                                                 const QDateTime &now = QDateTime::currentDateTimeUtc()) const;
    // Replaces the stored reply atomically, creating the folder; failures are ignored.
    void store(const QString &key, const QByteArray &body) const;

    // Removes the cache's own files (key names only) older than keptFor, then the oldest until
    // the rest fit in sizeLimit. Gives the number removed.
    int prune(const QDateTime &now = QDateTime::currentDateTimeUtc(), qint64 limit = sizeLimit) const;

private:
    [[nodiscard]] QString path(const QString &key) const;

    QString m_folder;
};
