#pragma once

// The settings and data folder a self test works in: a folder of its own under the system's
// temporary folder, removed when the test ends, so that no self test reads or changes what the
// listener keeps. A test that cannot make one reports it and fails.

#include "Platform/UserDefaults.h"

#include <QString>
#include <QTemporaryDir>
#include <QTextStream>

#include <memory>

class ProbeSettings {
public:
    // The line a self test prints when it cannot make its folder.
    static constexpr char cannotOpen[] = "cannot open test settings";

    // A fresh, empty suite of the name (a file "<suite>.json" in the folder); none when the
    // folder cannot be made.
    [[nodiscard]] static std::unique_ptr<ProbeSettings> make(const QString &suite);
    // A suite that starts as a copy of another file (the listener's settings, for the services'
    // addresses kept there), which is only read; an empty suite when that file cannot be read.
    [[nodiscard]] static std::unique_ptr<ProbeSettings> copying(const QString &suite, const QString &from);
    // The same, saying `cannotOpen` on the test's output when there is none.
    [[nodiscard]] static std::unique_ptr<ProbeSettings> make(const QString &suite, QTextStream &out);
    [[nodiscard]] static std::unique_ptr<ProbeSettings> copying(const QString &suite, const QString &from, QTextStream &out);

    [[nodiscard]] const std::shared_ptr<UserDefaults> &defaults() const { return m_defaults; }
    // A folder inside, made on the first call; empty when it cannot be made.
    [[nodiscard]] QString folder(const QString &name) const;

    // The suite is written before its folder goes (members end in reverse order).
    ~ProbeSettings() = default;
    ProbeSettings(const ProbeSettings &) = delete;
    ProbeSettings &operator=(const ProbeSettings &) = delete;

private:
    ProbeSettings() = default;

    QTemporaryDir m_folder;
    std::shared_ptr<UserDefaults> m_defaults;
};
