#pragma once

// The body of a network reply read as it arrives, up to a limit: once a longer length is announced
// or more bytes arrive, the transfer is aborted at once, so no answer sits in memory whole before
// its size is judged, and none over the limit is ever handed on.
//
//     auto body = BoundedReply::collect(reply, limit);
//     connect(reply, &QNetworkReply::finished, this, [reply, body] {
//         const std::optional<QByteArray> bytes = BoundedReply::take(*reply, *body);
//         if (!bytes) ... // over the limit
//     });

#include <QByteArray>

#include <memory>
#include <optional>

class QNetworkReply;

namespace BoundedReply {

struct Body {
    QByteArray bytes;
    bool tooLarge = false;
    qint64 limit = 0;
};

// Starts collecting the reply's body; connect to `finished` afterwards.
[[nodiscard]] std::shared_ptr<Body> collect(QNetworkReply *reply, qint64 limit);
// In the finished handler: the whole body (what was still unread included), or none when it
// passed the limit.
[[nodiscard]] std::optional<QByteArray> take(QNetworkReply &reply, Body &body);

} // namespace BoundedReply
