#pragma once

// The pictures the program leaves for the widget in the shared Artwork folder, decoded as the
// views ask for them: only names of the program's own form, only regular files of this user,
// at most 2 MB of file and 32 MB of decoded pixels, so that a planted file can neither lead the
// widget outside the folder nor make it allocate without bound.

#include "VelumoraWidget/Link/PlayerEntry.h"

#include <QQuickImageProvider>
#include <QString>

#include <optional>

class WidgetPictures : public QQuickImageProvider {
public:
    // The folder the pictures are read from; empty reads none.
    explicit WidgetPictures(QString artworkFolder);

    [[nodiscard]] QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;

    // "image://widget/<name>" for a picture the entry may show, else empty.
    [[nodiscard]] static QString source(const PlayerEntry &entry, const std::optional<QString> &name);
    // Whether the picture file can be decoded (the views fall back when it cannot).
    [[nodiscard]] static bool loads(const PlayerEntry &entry, const std::optional<QString> &name);
    [[nodiscard]] static QImage decode(const QString &path, const QSize &requestedSize);

    static constexpr qint64 fileSizeLimit = 2 << 20;
    static constexpr int allocationLimitMB = 32;

private:
    QString m_folder;
};
