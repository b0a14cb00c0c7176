#pragma once

// Why a test peer could not do what it was asked, with its logs where they help. Streams into
// GoogleTest messages: ASSERT_TRUE(started) << started.error();

#include "VelumoraCore/Expected.h"

#include <QString>

#include <ostream>

struct PeerError {
    QString message;

    bool operator==(const PeerError &) const = default;
};

inline std::ostream &operator<<(std::ostream &out, const PeerError &error)
{
    return out << error.message.toStdString();
}

inline Unexpected<PeerError> peerFailure(QString message)
{
    return Unexpected(PeerError{std::move(message)});
}

inline Unexpected<PeerError> peerFailure(const PeerError &error)
{
    return Unexpected(error);
}
