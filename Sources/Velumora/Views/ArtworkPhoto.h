#pragma once

// A picture held in memory (the current track's cover) drawn as station artwork draws photos:
// cropped to fill the square, rounded and outlined by the same renderer.

#include <QImage>
#include <QQuickPaintedItem>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class ArtworkPhoto : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT

    // A QImage; QML holds it as an opaque value.
    Q_PROPERTY(QVariant image READ imageValue WRITE setImageValue NOTIFY imageChanged)
    // Below 0: the default for the size.
    Q_PROPERTY(double cornerRadius READ cornerRadius WRITE setCornerRadius NOTIFY cornerRadiusChanged)

public:
    explicit ArtworkPhoto(QQuickItem *parent = nullptr);

    [[nodiscard]] QImage image() const { return m_image; }
    void setImage(const QImage &image);
    [[nodiscard]] QVariant imageValue() const { return m_image; }
    void setImageValue(const QVariant &image) { setImage(image.value<QImage>()); }
    [[nodiscard]] double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void imageChanged();
    void cornerRadiusChanged();

private:
    QImage m_image;
    double m_cornerRadius = -1;
};
