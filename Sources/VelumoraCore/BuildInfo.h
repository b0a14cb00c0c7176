#pragma once

// The running program's version and build number, and the label shown for them.

#include <QString>
#include <QVariantMap>

#include <optional>

struct BuildInfo {
    // The keys of the information dictionary that hold the two values.
    static constexpr char versionKey[] = "CFBundleShortVersionString";
    static constexpr char buildKey[] = "CFBundleVersion";

    std::optional<QString> version {};
    std::optional<QString> build {};

    bool operator==(const BuildInfo &) const = default;

    // A value that is missing or not text is absent.
    [[nodiscard]] static BuildInfo fromInfoDictionary(const QVariantMap &info);
    // The program's own dictionary: the version and build number compiled in.
    [[nodiscard]] static QVariantMap mainInfoDictionary();

    // "development" without a version; "1.4 (212)" with a build that adds something; else the version.
    [[nodiscard]] QString label() const;
};
