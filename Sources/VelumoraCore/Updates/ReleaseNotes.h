#pragma once

// What is new in the running version, read from the Markdown notes compiled into the program,
// one file per site language ("CHANGELOG-uk.md", "CHANGELOG-en.md").

#include <QString>
#include <QStringList>

#include <optional>

struct ReleaseNotes {
    // The version heading of the newest entry; never empty in parsed notes.
    QString version;
    // Its items in file order; never empty in parsed notes.
    QStringList items;

    bool operator==(const ReleaseNotes &) const = default;

    // The folder of the program's own resources.
    static constexpr char defaultBundle[] = ":/Resources";

    // The newest entry of "CHANGELOG-<language>.md" in the folder; none when the file is missing,
    // is no UTF-8 text or has no entry. No other language is tried.
    [[nodiscard]] static std::optional<ReleaseNotes> bundled(const QString &language,
                                                             const QString &bundle = QLatin1String(defaultBundle));
    // The first entry of the text: a "## " heading and the "- " items under it, with indented lines
    // continuing the item above them; everything else is ignored.
    [[nodiscard]] static std::optional<ReleaseNotes> latest(const QString &text);
    // "CHANGELOG-" and the language with the extension "md".
    [[nodiscard]] static QString resourceName(const QString &language);
};
