#pragma once

// Pictures by web address for the whole process: station logos and track covers. Decoded pictures
// stay in memory, the downloaded bytes in the Caches folder ("Images", one file per address named
// by a hash of it), and an address whose answer was definitely no usable picture is not asked
// again for seven days (an empty ".miss" file). At most six downloads run at once, the rest wait
// in the order they asked. Only https is fetched (http is upgraded), bodies above 10 MB are cut
// off, and pictures are decoded off the main thread with a bound on their size. Callers on any
// thread get a picture or nothing, on their own thread; no error is ever reported.

#include <QImage>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QImageReader;
class QObject;
class ServiceClock;

class ImageCache {
public:
    struct Options {
        // The disk folder; empty keeps pictures in memory only.
        QString folder = defaultFolder();
        ServiceClock *clock = nullptr; // the system's when none
        std::chrono::milliseconds timeout {15000};
        // Bytes of decoded pictures kept in memory.
        qint64 memoryBytes = 64 * 1024 * 1024;
    };

    // What a load came to: a picture, or nothing; nothing with retryLater when the failure may
    // pass (no network, a time-out, a busy server) and no marker was written.
    struct Answer {
        std::optional<QImage> image;
        bool retryLater = false;
    };

    static constexpr int downloadSlots = 6;
    static constexpr std::chrono::seconds missLifetime {604800};
    static constexpr qint64 maximumBytes = 10 * 1024 * 1024;
    // Pictures with more pixels than this, or a side above maximumSide, are refused before decoding.
    static constexpr qint64 maximumPixels = 40'000'000;
    static constexpr int maximumSide = 16384;
    // The largest side any view shows a logo or cover at: larger pictures are scaled down to it
    // as they are decoded, so that memory holds no more than is shown.
    static constexpr int largestSide = 512;

    using Completion = std::function<void(std::optional<QImage>)>;
    using AnswerCompletion = std::function<void(Answer)>;

    // The process's one cache, made on first use; it stops with the application object. The
    // program hands its own to what it makes, so that it ends before that.
    [[nodiscard]] static ImageCache &shared();

    explicit ImageCache(Options options);
    ~ImageCache();
    ImageCache(const ImageCache &) = delete;
    ImageCache &operator=(const ImageCache &) = delete;

    // The picture at the address, on the receiver's thread (never when the receiver is gone by
    // then). A picture downloaded now must have at least minimumPixels on its shorter side
    // (logos ask 96, covers 0); one from memory or disk is given whatever its size.
    void image(const QUrl &address, int minimumPixels, QObject *receiver, Completion completion);
    // The same, telling a passing failure from a lasting one.
    void load(const QUrl &address, int minimumPixels, QObject *receiver, AnswerCompletion completion);

    // The picture scaled down to fit largestSide, or as it is when it fits.
    [[nodiscard]] static QImage fitted(const QImage &image);
    // The reader's picture, decoded to fit largestSide and turned as its file says.
    [[nodiscard]] static QImage read(QImageReader &reader);
    // The address a picture is fetched from: https as it is, http as https, nothing else.
    [[nodiscard]] static std::optional<QUrl> fetchable(const QUrl &address);
    // The shorter side of a picture in pixels; 0 for none.
    [[nodiscard]] static int pixels(const QImage &image);
    // The file name of an address: the first 16 bytes of the SHA-256 of its text, in hex.
    [[nodiscard]] static QString name(const QUrl &address);
    // "Images" in the program's Caches folder.
    [[nodiscard]] static QString defaultFolder();

private:
    class Private;
    std::shared_ptr<Private> d;
};
