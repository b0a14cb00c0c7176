/*
 * Serves pictures by address from memory, then disk, then the network, with the work done on one
 * serial queue. A load looks in m_memory, decodes the picture file, checks the ".miss" marker, and
 * only then takes a download slot. What comes back is sorted into a picture, a lasting miss that
 * may leave a marker, or a passing one that leaves none. Private keeps its working state without
 * locks because it is touched on the queue's thread only. ImageCache therefore queues start()
 * before any load and stops the queue before Private goes.
 */
#include "Velumora/Model/Services/ImageCache.h"

#include "Platform/SerialQueue.h"
#include "Velumora/Model/Services/ImageCacheMemory.h"
#include "Velumora/Model/Services/ServiceClock.h"
#include "Velumora/Model/Services/ServiceReply.h"
#include "VelumoraCore/AppIdentity.h"
#include "VelumoraCore/UserAgent.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>

#include <deque>
#include <variant>

namespace {

using std::chrono::milliseconds;

// The formats taken from outside hosts, by the names the readers give them.
const QSet<QByteArray> &allowedFormats()
{
    static const QSet<QByteArray> formats{"png", "jpeg", "jpg", "gif", "webp", "bmp", "ico", "cur", "svg"};
    return formats;
}

enum class DecodeFailure {
    unreadable, // not a picture in an allowed format
    tooLarge,   // claims more pixels than the cache decodes
};

// The pixels are the shorter side before scaling down: a 2000 by 1000 picture has an image of 512
// by 256 but counts as 1000.
struct Decoded {
    QImage image;
    int pixels = 0;
};

// Both limits are inclusive: 8000 by 5000 is exactly 40,000,000 pixels and passes, 8000 by 5001
// does not.
bool exceedsBounds(const QSize &size)
{
    return size.width() > ImageCache::maximumSide || size.height() > ImageCache::maximumSide
        || qint64(size.width()) * qint64(size.height()) > ImageCache::maximumPixels;
}

// The picture in the bytes. An icon file holds several pictures of one logo: the largest counts,
// as the best one to show.
std::variant<Decoded, DecodeFailure> decode(const QByteArray &bytes)
{
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The bytes alone decide the format; the server's content type plays no part in decoding.
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    // Qt's own bound on one decoded picture, in megabytes, beside the check of the claimed size.
    reader.setAllocationLimit(int(ImageCache::maximumPixels * 4 / (1024 * 1024)) + 1);
    if (!allowedFormats().contains(reader.format()))
        return DecodeFailure::unreadable;
    const bool severalPictures = reader.format() == "ico" || reader.format() == "cur";
    std::optional<Decoded> best;
    // The bound of 32 limits the work one icon file can cause. A picture that fails to read ends
    // the loop, and the best one before it still counts.
    for (int index = 0; index < 32; ++index) {
        const QSize claimed = reader.size();
        if (claimed.isValid() && exceedsBounds(claimed))
            return DecodeFailure::tooLarge;
        // Decoded no larger than a view shows it; the readers that cannot decode to a size scale
        // the picture right after.
        const bool larger = claimed.isValid() && std::max(claimed.width(), claimed.height()) > ImageCache::largestSide;
        // A claimed 2000 by 1000 is decoded at 512 by 256. A 5000 by 1 strip would come to a
        // height of 0, which expandedTo raises to 1. The empty size clears what an earlier, larger
        // picture of the same icon file had set.
        reader.setScaledSize(larger ? claimed.scaled(ImageCache::largestSide, ImageCache::largestSide, Qt::KeepAspectRatio).expandedTo({1, 1})
                                    : QSize());
        QImage image;
        if (!reader.read(&image) || image.isNull())
            break;
        // Catches a picture whose reader could not tell its size before decoding.
        if (exceedsBounds(image.size()))
            return DecodeFailure::tooLarge;
        // The size rule of downloads looks at the picture as it was sent.
        const int pixels = claimed.isValid() ? std::min(claimed.width(), claimed.height()) : ImageCache::pixels(image);
        image = ImageCache::fitted(image);
        // Of equally large pictures the first one stays.
        if (!best || pixels > best->pixels)
            best = Decoded{image, pixels};
        // Other formats end here after one picture, so an animated GIF gives its first frame.
        if (!severalPictures || !reader.jumpToNextImage())
            break;
    }
    if (!best)
        return DecodeFailure::unreadable;
    return *best;
}

} // namespace

QImage ImageCache::fitted(const QImage &image)
{
    if (std::max(image.width(), image.height()) <= largestSide)
        return image;
    return image.scaled(QSize(largestSide, largestSide), Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// The scaled size must be set before reading to have an effect. When the reader claims no size,
// fitted() does the scaling afterwards; a failed read gives a null image, which fitted() hands
// back as it is.
QImage ImageCache::read(QImageReader &reader)
{
    reader.setAutoTransform(true);
    const QSize claimed = reader.size();
    if (claimed.isValid() && std::max(claimed.width(), claimed.height()) > largestSide)
        reader.setScaledSize(claimed.scaled(largestSide, largestSide, Qt::KeepAspectRatio).expandedTo({1, 1}));
    return fitted(reader.read());
}

namespace {

// What a download came to.
struct Download {
    enum class Outcome {
        body,      // the bytes of an answer up to status 399
        passing,   // no network, time-out, a busy or failing server, a refused redirect: ask again
        definite,  // the server says the picture is not there (4xx other than 408 and 429)
        oversized, // more than maximumBytes
    };
    // Passing is the default because it leaves no marker behind.
    Outcome outcome = Outcome::passing;
    QByteArray bytes;
    QByteArray contentType;
};

// Header values vary in case and may carry parameters, so only the start is compared: "Image/PNG;
// q=1" counts.
bool isImageType(const QByteArray &contentType)
{
    return contentType.trimmed().toLower().startsWith("image/");
}

} // namespace

std::optional<QUrl> ImageCache::fetchable(const QUrl &address)
{
    if (address.scheme() == QLatin1String("https") && address.isValid() && !address.host().isEmpty())
        return address;
    if (address.scheme() != QLatin1String("http"))
        return std::nullopt;
    QUrl secure = address;
    secure.setScheme(QStringLiteral("https"));
    if (!secure.isValid() || secure.host().isEmpty())
        return std::nullopt;
    return secure;
}

// start() and load() are queued by ImageCache, and the network handlers run in the queue's
// context, so downloads overlap while the code around them does not.
class ImageCache::Private {
public:
    explicit Private(Options options);

    void start();
    void load(const QUrl &address, int minimumPixels, const std::function<void(Answer)> &answer);

    // Declared first, so it is the last member destroyed. It is public because ~ImageCache and the
    // post routine in shared() stop it from outside.
    SerialQueue queue;

private:
    void download(const QUrl &address, const std::function<void(Download)> &done);
    void acquire(std::function<void()> proceed);
    void release();
    void downloaded(const QUrl &address, int minimumPixels, const Download &download, const std::function<void(Answer)> &answer);
    void writeMarker(const QString &path);

    [[nodiscard]] QString pathOf(const QUrl &address, const char *extension = "") const;

    // Must stay declared before m_clock and m_memory, whose initialisers read it after the
    // constructor's argument has been moved away.
    const Options m_options;
    ServiceClock &m_clock;

    // The queue's thread only:
    QNetworkAccessManager *m_manager = nullptr;
    ImageCacheMemory m_memory;
    // Slots in use, from 0 to downloadSlots; a slot handed on by release() stays counted.
    int m_running = 0;
    std::deque<std::function<void()>> m_waiting; // oldest first
};

ImageCache::Private::Private(Options options)
    : queue(AppIdentity::qualified(".images")), m_options(std::move(options)),
      m_clock(m_options.clock ? *m_options.clock : ServiceClock::system()), m_memory(m_options.memoryBytes)
{
}

void ImageCache::Private::start()
{
    // A network manager works on the thread it lives on, so it is made here on the queue and not
    // in the constructor.
    m_manager = new QNetworkAccessManager(queue.context());
    m_manager->setCache(nullptr);
    // Without a jar no cookies are stored or sent between picture requests.
    m_manager->setCookieJar(nullptr);
    if (!m_options.folder.isEmpty())
        QDir().mkpath(m_options.folder); // without it every file read and write fails quietly
}

// An empty path means there is no disk folder; callers test for it before touching files. A
// picture and its marker share one hashed name and differ by the extension.
QString ImageCache::Private::pathOf(const QUrl &address, const char *extension) const
{
    if (m_options.folder.isEmpty())
        return {};
    return QDir(m_options.folder).filePath(name(address) + QLatin1String(extension));
}

void ImageCache::Private::load(const QUrl &address, int minimumPixels, const std::function<void(Answer)> &answer)
{
    const QString key = address.toString(QUrl::FullyEncoded);
    if (std::optional<QImage> kept = m_memory.find(key)) {
        answer(Answer{*kept, false});
        return;
    }
    // Both paths and the memory key come from the address as asked, not from its https form, so a
    // later load of the same http address finds what this one stored.
    const QString picturePath = pathOf(address);
    const QString markerPath = pathOf(address, ".miss");
    if (!picturePath.isEmpty()) {
        QFile file(picturePath);
        if (file.open(QIODevice::ReadOnly)) {
            auto decoded = decode(file.readAll());
            if (auto *picture = std::get_if<Decoded>(&decoded)) {
                m_memory.insert(key, picture->image);
                answer(Answer{picture->image, false});
                return;
            }
        }
        // Reached when there is no picture file or its bytes do not decode. A fresh marker then
        // ends the load; otherwise a download can replace the file.
        const QFileInfo marker(markerPath);
        if (marker.exists()) {
            // A marker dated in the future (the clock was set back) counts as expired.
            const qint64 age = marker.lastModified().msecsTo(m_clock.now());
            // The lifetime is 604,800,000 ms; a marker of exactly that age has expired.
            if (age >= 0 && age < qint64(std::chrono::milliseconds(missLifetime).count())) {
                answer(Answer{std::nullopt, false});
                return;
            }
        }
    }
    const std::optional<QUrl> target = ImageCache::fetchable(address);
    if (!target) {
        // No marker is needed: the same check refuses the address again without any network.
        answer(Answer{std::nullopt, false});
        return;
    }
    // Each acquire() is matched by one release() in the download's callback. The bare this holds
    // because the queue is stopped before Private is destroyed.
    acquire([this, address, target = *target, minimumPixels, answer] {
        download(target, [this, address, minimumPixels, answer](Download result) {
            release(); // before decoding: the slot is for the network
            downloaded(address, minimumPixels, result, answer);
        });
    });
}

// Turns a finished download into exactly one answer, and records a picture or a lasting miss on
// disk on the way.
void ImageCache::Private::downloaded(const QUrl &address, int minimumPixels, const Download &download, const std::function<void(Answer)> &answer)
{
    const QString picturePath = pathOf(address);
    const QString markerPath = pathOf(address, ".miss");
    const auto miss = [&](bool definite) {
        // Only a lasting answer is remembered, so one outage does not hide pictures for a week.
        if (definite && !markerPath.isEmpty())
            writeMarker(markerPath);
        answer(Answer{std::nullopt, !definite});
    };
    switch (download.outcome) {
    case Download::Outcome::passing:
        miss(false);
        return;
    case Download::Outcome::definite:
        miss(true);
        return;
    case Download::Outcome::oversized:
        // A body over the limit is a lasting miss only if it was sent as a picture; a long page
        // served in its place leaves the address open for a retry.
        miss(isImageType(download.contentType));
        return;
    case Download::Outcome::body:
        break;
    }
    auto decoded = decode(download.bytes);
    if (const auto *failure = std::get_if<DecodeFailure>(&decoded)) {
        // A picture too large to decode is a lasting answer; so is a body sent as a picture that
        // is none. A page in place of a picture (a captive portal) is not.
        miss(*failure == DecodeFailure::tooLarge || isImageType(download.contentType));
        return;
    }
    const Decoded &picture = std::get<Decoded>(decoded);
    // For a minimum of 96, a picture of 300 by 90 is a miss. The marker stores no minimum, so it
    // holds for the address whatever a later caller asks.
    if (picture.pixels < minimumPixels) {
        miss(true);
        return;
    }
    if (!picturePath.isEmpty()) {
        // The bytes are stored as sent, not the scaled picture, so load() decodes them again.
        // QSaveFile replaces the old file only on commit, so a broken write leaves no half
        // picture.
        QSaveFile file(picturePath);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(download.bytes);
            (void)file.commit(); // a failed write costs a download next launch
        }
        // An expired or future-dated marker may still lie beside the new picture.
        QFile::remove(markerPath);
    }
    m_memory.insert(address.toString(QUrl::FullyEncoded), picture.image);
    answer(Answer{picture.image, false});
}

// The marker stays empty; its modification time is all that load() reads. Opening an existing one
// dates it anew.
void ImageCache::Private::writeMarker(const QString &path)
{
    QFile marker(path);
    if (!marker.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    // Dated by the service's clock, which the age test reads against.
    (void)marker.setFileTime(m_clock.now(), QFileDevice::FileModificationTime);
}

// Runs the work at once while a slot is free, otherwise keeps it for release(). With six downloads
// running, the seventh waits.
void ImageCache::Private::acquire(std::function<void()> proceed)
{
    if (m_running < downloadSlots) {
        ++m_running;
        proceed();
        return;
    }
    m_waiting.push_back(std::move(proceed));
}

void ImageCache::Private::release()
{
    // With six running and two waiting, two releases leave the count at 6 and the third brings it
    // to 5.
    if (!m_waiting.empty()) {
        // The slot passes to the oldest waiting load; the count stays.
        std::function<void()> next = std::move(m_waiting.front());
        m_waiting.pop_front();
        // Queued and not called here, so the load that gave up the slot can go on to its decoding
        // first.
        queue.async(std::move(next));
        return;
    }
    --m_running;
}

// Starts one request and calls done once, whichever comes first: the end of the reply, a refused
// redirect or a body over the limit.
void ImageCache::Private::download(const QUrl &address, const std::function<void(Download)> &done)
{
    QNetworkRequest request(address);
    request.setRawHeader("User-Agent", UserAgent::standard().toUtf8());
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // With this policy a redirect waits until redirectAllowed is emitted, which gives the handler
    // below the chance to stop one that leaves https.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setTransferTimeout(int(m_options.timeout.count()));
    QNetworkReply *reply = m_manager->get(request);

    struct Transfer {
        QByteArray bytes;
        std::function<void(Download)> done;
    };
    // Shared by the handlers, which outlive this function and must see the same bytes and the same
    // callback.
    auto transfer = std::make_shared<Transfer>(Transfer{{}, done});
    // The callback is moved out and cleared before it is called, so a second finish does nothing.
    // The reply is deleted later because this runs inside one of its own signals.
    const auto finish = [reply, transfer](Download result) {
        reply->disconnect();
        reply->deleteLater();
        if (!transfer->done)
            return;
        auto done = std::move(transfer->done);
        transfer->done = nullptr;
        done(std::move(result));
    };
    // The order matters: abort() emits finished, so the handlers are disconnected first, or the
    // finished handler would report a different outcome. The content type is read while the reply
    // is still intact.
    const auto stop = [reply, finish](Download::Outcome outcome) {
        const QByteArray contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        reply->disconnect();
        reply->abort();
        finish(Download{outcome, {}, contentType});
    };

    QObject::connect(reply, &QNetworkReply::redirected, queue.context(), [reply, stop](const QUrl &target) {
        if (target.scheme() == QLatin1String("https"))
            Q_EMIT reply->redirectAllowed();
        else
            stop(Download::Outcome::passing);
    });
    // An announced length above the limit ends the transfer early; the readyRead check covers
    // bodies with no length or a wrong one.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, queue.context(), [reply, stop] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > maximumBytes)
            stop(Download::Outcome::oversized);
    });
    QObject::connect(reply, &QNetworkReply::readyRead, queue.context(), [reply, transfer, stop] {
        transfer->bytes += reply->readAll();
        if (transfer->bytes.size() > maximumBytes)
            stop(Download::Outcome::oversized);
    });
    // Also runs after a time-out or a lost connection, where no status may exist. The last bytes
    // can arrive here, so the size is checked once more.
    QObject::connect(reply, &QNetworkReply::finished, queue.context(), [reply, transfer, finish] {
        transfer->bytes += reply->readAll();
        const QByteArray contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const int status = statusAttribute.isValid() ? statusAttribute.toInt() : 0;
        if (transfer->bytes.size() > maximumBytes) {
            finish(Download{Download::Outcome::oversized, {}, contentType});
        } else if (status >= 400) {
            // So 404 and 410 are definite, while 408, 429 and 503 may pass.
            const bool passing = status == 408 || status == 429 || status >= 500;
            finish(Download{passing ? Download::Outcome::passing : Download::Outcome::definite, {}, contentType});
        } else if (reply->error() != QNetworkReply::NoError || !statusAttribute.isValid() || transfer->bytes.isEmpty()) {
            // A connection cut after a good status lands here, and its partial bytes are dropped
            // instead of being decoded and stored.
            finish(Download{Download::Outcome::passing, {}, contentType});
        } else {
            finish(Download{Download::Outcome::body, transfer->bytes, contentType});
        }
    });
}

ImageCache &ImageCache::shared()
{
    static ImageCache cache{Options{}};
    // Its queue ends with the application object: at exit, once that is gone, the queue's thread
    // never takes the stop and the process hangs. Later requests are dropped.
    static const bool endsWithTheApplication = [] {
        // Sits in a static's initialiser, so it is registered once however often shared() is
        // called.
        qAddPostRoutine([] { cache.d->queue.stop(); });
        return true;
    }();
    (void)endsWithTheApplication;
    return cache;
}

ImageCache::ImageCache(Options options) : d(std::make_shared<Private>(std::move(options)))
{
    d->queue.async([d = d.get()] { d->start(); });
}

ImageCache::~ImageCache()
{
    // Queued work holds bare pointers to Private, so the queue stops before d is released.
    d->queue.stop();
}

void ImageCache::image(const QUrl &address, int minimumPixels, QObject *receiver, Completion completion)
{
    load(address, minimumPixels, receiver, [completion = std::move(completion)](Answer answer) { completion(std::move(answer.image)); });
}

void ImageCache::load(const QUrl &address, int minimumPixels, QObject *receiver, AnswerCompletion completion)
{
    // Wrapped before queueing, so that load() can answer from the queue's thread without knowing
    // the receiver.
    std::function<void(Answer)> answer = ServiceReply::to<Answer>(receiver, std::move(completion));
    d->queue.async([d = d.get(), address, minimumPixels, answer] { d->load(address, minimumPixels, answer); });
}

int ImageCache::pixels(const QImage &image)
{
    return image.isNull() ? 0 : std::min(image.width(), image.height());
}

// Gives 32 hex characters. Changing the encoding or the length would orphan all files already
// stored.
QString ImageCache::name(const QUrl &address)
{
    const QByteArray digest = QCryptographicHash::hash(address.toString(QUrl::FullyEncoded).toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.first(16).toHex());
}

QString ImageCache::defaultFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    // With no cache location, a folder named after the program in the temporary directory is used.
    if (folder.isEmpty())
        folder = QDir::temp().filePath(QLatin1String(AppIdentity::identifier));
    return QDir(folder).filePath(QStringLiteral("Images"));
}
