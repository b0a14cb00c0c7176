#pragma once

// The model's file manager: the desktop's, through FileReveal on the session bus.

#include "Platform/FileReveal.h"
#include "Velumora/Model/Ports/FileShower.h"

class DesktopFileShower final : public FileShower {
public:
    explicit DesktopFileShower(QDBusConnection bus, FileReveal::FolderOpener opener = {});

    void reveal(const QString &file, const Log &log) override;
    void openFolder(const QString &folder, const Log &log) override;
    // With the desktop's handler for the file's type.
    void open(const QString &file, const Log &log) override;

private:
    FileReveal m_reveal;
};
