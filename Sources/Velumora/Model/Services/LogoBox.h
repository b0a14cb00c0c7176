#pragma once

// The downloaded logo of one logo address, and whether it covers its whole square so that it can
// be drawn filling a tile. The model keeps one box per address; the box loads once through the
// image cache and publishes the result on the main thread. A load that failed for a passing
// reason (no network, a busy server) is tried again later, at growing intervals.

#include <QImage>
#include <QObject>
#include <QTimer>
#include <QUrl>

#include <chrono>

class ImageCache;

class LogoBox : public QObject {
    Q_OBJECT
    Q_PROPERTY(QImage image READ image NOTIFY imageChanged)
    Q_PROPERTY(bool fills READ fills NOTIFY fillsChanged)

public:
    // The least pixels on the shorter side a logo must have.
    static constexpr int minimumPixels = 96;
    static constexpr std::chrono::milliseconds firstRetry {30000};
    static constexpr std::chrono::milliseconds longestRetry {30 * 60 * 1000};

    explicit LogoBox(QObject *parent = nullptr);
    // Tests give their own cache and a shorter first retry.
    LogoBox(ImageCache &cache, std::chrono::milliseconds firstRetry, QObject *parent = nullptr);

    [[nodiscard]] QImage image() const { return m_image; }
    [[nodiscard]] bool fills() const { return m_fills; }
    [[nodiscard]] bool started() const { return m_started; }
    // Whether the first load has come back, with a picture or without one.
    [[nodiscard]] bool answered() const { return m_answered; }

    // The first call starts loading the address; later calls do nothing, whatever they pass.
    void load(const QUrl &address);

    // Whether the picture is nearly square (aspect above 0.9 and below 1.1) and opaque in all four
    // corners (alpha above 240) when drawn into 8 by 8 pixels.
    [[nodiscard]] static bool fillsSquare(const QImage &picture);

Q_SIGNALS:
    void imageChanged();
    void fillsChanged();

private:
    void request();
    void setImage(const QImage &image);
    void setFills(bool fills);

    ImageCache &m_cache;
    QImage m_image;
    bool m_fills = false;
    bool m_started = false;
    bool m_answered = false;
    QUrl m_address;
    QTimer m_retry;
    std::chrono::milliseconds m_nextRetry;
};
