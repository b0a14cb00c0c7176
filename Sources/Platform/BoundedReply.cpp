/*
 * Gathers a network reply's body piece by piece and gives it up once it passes the limit. The
 * lambdas connected in collect() and the later take() share one Body, which the lambdas hold only
 * weakly, so the caller's pointer is what keeps it alive.
 */
#include "Platform/BoundedReply.h"

#include <QNetworkReply>

namespace BoundedReply {

namespace {

// Qt holds no more than this unread, so each piece is judged as it comes.
constexpr qint64 readBuffer = 256 * 1024;

} // namespace

std::shared_ptr<Body> collect(QNetworkReply *reply, qint64 limit)
{
    auto body = std::make_shared<Body>();
    body->limit = limit;
    // The extra byte leaves room to see that a body is too long, and keeps a limit of 0 from
    // giving size 0, which Qt reads as unlimited.
    reply->setReadBufferSize(std::min(readBuffer, limit + 1));
    const auto refuse = [reply, weak = std::weak_ptr<Body>(body)] {
        if (auto held = weak.lock()) {
            // Set before abort(), which emits finished: take() must already find the refusal.
            held->tooLarge = true;
            held->bytes.clear();
        }
        reply->abort();
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, limit, refuse] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > limit)
            refuse();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, limit, refuse, weak = std::weak_ptr<Body>(body)] {
        auto held = weak.lock();
        if (!held || held->tooLarge)
            return;
        held->bytes += reply->readAll();
        if (held->bytes.size() > limit)
            refuse();
    });
    return body;
}

std::optional<QByteArray> take(QNetworkReply &reply, Body &body)
{
    if (body.tooLarge)
        return std::nullopt;
    body.bytes += reply.readAll();
    if (body.bytes.size() > body.limit) {
        body.bytes.clear();
        body.tooLarge = true;
        return std::nullopt;
    }
    return std::exchange(body.bytes, {});
}

} // namespace BoundedReply
