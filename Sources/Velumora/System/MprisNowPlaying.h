#pragma once

// The model's "now playing" on the desktop's media controls (MPRIS 2, the bus name
// org.mpris.MediaPlayer2.velumora): the title, artist, station and picture of what plays, the
// state and the volume, and the controls' commands back to the model.

#include "Velumora/Model/Ports/NowPlaying.h"

#include <QDBusConnection>
#include <QImage>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class MprisService;

class MprisNowPlaying : public NowPlaying {
public:
    // Writes a picture as a file only this user can reach and gives its path; none when it cannot.
    using PictureWriter = std::function<std::optional<QString>(const QImage &picture)>;

    // Takes the bus name at once; a failure is logged and leaves the controls without the program.
    MprisNowPlaying(QDBusConnection bus, PictureWriter writePicture, std::function<void(const QString &line)> log = {});
    ~MprisNowPlaying() override;

    void update() override;

    static constexpr char busSuffix[] = "velumora";
    static constexpr char trackPathPrefix[] = "/org/velumora/Velumora/track/";

    [[nodiscard]] MprisService &service() { return *m_service; }

private:
    void command(Command command);

    std::unique_ptr<MprisService> m_service;
    PictureWriter m_writePicture;
    std::optional<QString> m_pictureKey;
    std::optional<QString> m_picturePath;
    QString m_trackKey;
    quint64 m_trackNumber = 0;
};
