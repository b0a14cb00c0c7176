#pragma once

// The picture files of the title notifications: the desktop's notification server reads a
// picture from a file, so each play that is notified gets one PNG file. They live in a folder of
// the user's own under the runtime folder ("velumora/pictures"), never in a shared temporary
// folder that another user could have made first; the previous play's file goes when the next is
// written, and the folder is emptied when this object is made, on clear() and when it goes.

#include <QImage>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class NotificationPictures {
public:
    // The pictures' folder inside the program's folder of `runtimeFolder`.
    explicit NotificationPictures(QString runtimeFolder);
    // The same in another folder of the program's, for pictures of another reader (the media
    // controls' "art").
    NotificationPictures(QString runtimeFolder, QString folderName);
    ~NotificationPictures();
    NotificationPictures(const NotificationPictures &) = delete;
    NotificationPictures &operator=(const NotificationPictures &) = delete;

    // In the user's runtime folder.
    [[nodiscard]] static std::shared_ptr<NotificationPictures> standard();

    static constexpr char programFolder[] = "velumora";
    static constexpr char picturesFolder[] = "pictures";

    // Writes the image as a new PNG file and gives its path, after deleting the file written
    // before; none when the image is null, the folder is refused or the file cannot be written.
    [[nodiscard]] std::optional<QString> write(const QImage &image);
    // Deletes every file in the folder.
    void clear();

    // The folder once it has been made and checked.
    [[nodiscard]] const std::optional<QString> &folder() const { return m_folder; }

    // English lines for the event log.
    std::function<void(const QString &line)> onLog;

private:
    // Makes and checks the folder, once it works.
    bool prepare();

    QString m_runtimeFolder;
    QString m_folderName;
    std::optional<QString> m_folder;
    std::optional<QString> m_previous;
    bool m_refusalLogged = false;
};
