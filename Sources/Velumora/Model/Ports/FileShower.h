#pragma once

// What the model uses of the file manager: showing a file selected in its folder, opening a
// folder, and opening a file with the desktop's program for its type. Each reports failures through the log line it is given, in English.
//
// This class itself shows nothing; the desktop's one derives from it.

#include <QString>

#include <functional>

class FileShower {
public:
    using Log = std::function<void(const QString &line)>;

    virtual ~FileShower() = default;

    virtual void reveal(const QString &file, const Log &log) { (void)file, (void)log; }
    virtual void openFolder(const QString &folder, const Log &log) { (void)folder, (void)log; }
    virtual void open(const QString &file, const Log &log) { (void)file, (void)log; }
};
