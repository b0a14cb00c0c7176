#pragma once

// One station search of the public Radio Browser directory, page included.

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace RadioBrowser {

struct Query {
    // Words looked for in station names; may be empty.
    QString name {};
    // The one country wanted, as the directory's two-letter code.
    std::optional<QString> countryCode {};
    // A tag every result carries exactly.
    std::optional<QString> tag {};
    std::optional<qint64> minimumBitrate {};
    qint64 offset = 0;
    qint64 limit = pageSize;

    static constexpr qint64 pageSize = 60;
    static constexpr char path[] = "/json/stations/search";

    bool operator==(const Query &) const = default;

    // Unescaped name and value pairs, always in the same order: broken stations left out, most
    // clicked first, then the page, then the filters that are set.
    [[nodiscard]] QList<std::pair<QString, QString>> items() const;
    // The following page: the offset moved on by the limit (saturating).
    [[nodiscard]] Query next() const;
};

} // namespace RadioBrowser
