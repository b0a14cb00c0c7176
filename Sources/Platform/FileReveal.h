#pragma once

// Shows a file in the desktop's file manager: org.freedesktop.FileManager1's ShowItems on the
// session bus, which opens the file's folder with the file selected. Where no file manager takes
// the call, the folder is opened with the desktop's handler for folders instead.
//
// Main thread only; the answer comes back on this object's thread.

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

class FileReveal final : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        // The file manager took the call.
        shown,
        // It did not; the folder was opened instead.
        folderOpened,
        // Neither worked.
        failed,
    };
    using Done = std::function<void(Outcome outcome, const QString &why)>;
    // Opens a folder; false when nothing could open it. The desktop's handler by default.
    using FolderOpener = std::function<bool(const QUrl &folder)>;

    explicit FileReveal(QDBusConnection bus, FolderOpener opener = {}, QObject *parent = nullptr);

    static constexpr char service[] = "org.freedesktop.FileManager1";
    static constexpr char path[] = "/org/freedesktop/FileManager1";
    static constexpr char interface[] = "org.freedesktop.FileManager1";

    // Shows the file selected in its folder; done is called once, with why when it was not shown.
    void reveal(const QString &file, Done done);
    // Opens the folder with the desktop's handler; false when nothing did.
    bool openFolder(const QString &folder);

private:
    QDBusConnection m_bus;
    FolderOpener m_opener;
};
