#pragma once

// Small tools shared by the test peers: finding their programs, loopback ports, waiting for a
// condition while Qt events keep flowing, and a plain HTTP/1.0 GET for talking to a peer's
// control interface.

#include "Support/PeerError.h"

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include <gtest/gtest.h>

namespace PeerTools {

// How many times longer a wait may take under the sanitizers.
#ifdef VELUMORA_ADDRESS_SANITIZER
inline constexpr int sanitizerSlowdown = 6;
#else
inline constexpr int sanitizerSlowdown = 1;
#endif

// The environment of the program started as a user of a fresh account starts it, on the X
// server: base with HOME and every XDG folder inside home (a private runtime folder made), the
// software renderer, the C locale, and no desktop's own theme. Empty when the runtime folder
// cannot be made.
[[nodiscard]] std::optional<QProcessEnvironment> homeEnvironment(QProcessEnvironment base, const QString &home);

// The full path of a program on PATH (or in the sbin folders), empty when it is not installed.
[[nodiscard]] QString findProgram(const QString &name);

// One line naming the first missing program, e.g. "icecast2 is not installed (tools/install-deps.sh
// installs it)"; empty when all are there.
[[nodiscard]] QString missingProgramMessage(const QStringList &programs);

// A TCP port on 127.0.0.1 that was free a moment ago (the kernel's choice). A peer that then fails
// to bind it picks another.
[[nodiscard]] quint16 freeTcpPort();

// Runs Qt events until `condition` holds or `timeoutMs` passes; true when it held.
bool waitFor(const std::function<bool()> &condition, int timeoutMs);

// How many threads of this process have a system name that begins with `prefix` (names are cut
// at 15 bytes). A thread leaves the count only once it has ended, its clean-up done.
[[nodiscard]] int threadsNamed(const QByteArray &prefix);

// Whether something accepts TCP connections on 127.0.0.1:`port`.
[[nodiscard]] bool acceptsConnections(quint16 port);
// Runs Qt events until something accepts connections on the port; false on timeout.
bool waitForPort(quint16 port, int timeoutMs);

struct HttpReply {
    int status = 0;
    QByteArray head;
    QByteArray body;
};

// One HTTP/1.0 GET to 127.0.0.1:`port` for `target` (path and query, already percent-encoded),
// with Basic authentication when `user` is not empty; reads to the end of the body.
[[nodiscard]] Expected<HttpReply, PeerError> httpGet(quint16 port, const QByteArray &target, const QString &user = {},
                                                   const QString &password = {}, int timeoutMs = 10000);

// Random letters and digits, for passwords and names no other test run shares.
[[nodiscard]] QString randomToken(int length = 24);

} // namespace PeerTools

// Skips the current test with one line when a program a peer needs is missing. Use in a test body
// or SetUp: VELUMORA_SKIP_WITHOUT(IcecastServer::programs());
#define VELUMORA_SKIP_WITHOUT(programs)                                                           \
    if (const QString velumoraMissing_ = PeerTools::missingProgramMessage(programs);              \
        !velumoraMissing_.isEmpty())                                                               \
    GTEST_SKIP() << velumoraMissing_.toStdString()
