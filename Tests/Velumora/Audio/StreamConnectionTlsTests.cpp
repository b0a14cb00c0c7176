/*
 * Plays streams from local TLS and plain servers and checks what encryption changes: a server with
 * a trusted certificate plays over https, one with a certificate for another host fails in the
 * handshake, and a redirect from https to an unencrypted address ends the attempt. Each test sets
 * up its routes, opens a recorder, blocks in waitForEnd() and only then reads the outcome. The
 * redirect cases also pass logging(), whose callback fills a list that log() copies out under a
 * mutex.
 */
#include "Velumora/Audio/StreamConnection.h"

#include "Support/HttpFixture.h"
#include "Support/QtPrinters.h"
#include "Support/StreamRecorder.h"
#include "Support/TestCertificates.h"

#include <gtest/gtest.h>


#include <mutex>

using namespace std::chrono_literals;
using Event = StreamConnection::Event;
using Response = HttpFixture::Response;

namespace {

class StreamConnectionTls : public testing::Test {
protected:
    void SetUp() override
    {
        // Trusting our own authority is the only change to the system's defaults.
        VELUMORA_TRUST_TEST_CERTIFICATES();
    }

    // Log lines, which arrive on the connection's queue.
    StreamConnection::Settings logging()
    {
        StreamConnection::Settings settings = StreamRecorder::quick();
        // The callback holds a bare pointer to the fixture, which outlives the recorders because
        // they are locals of a test body.
        settings.onLog = [this](const QString &line) {
            std::lock_guard lock(m_mutex);
            m_log.append(line);
        };
        return settings;
    }
    QStringList log() const
    {
        // The copy is made while the lock is held, so the test can go through the lines even if
        // another one arrives.
        std::lock_guard lock(m_mutex);
        return m_log;
    }

private:
    mutable std::mutex m_mutex;
    QStringList m_log; // guarded by m_mutex
};

TEST_F(StreamConnectionTls, TrustedServerPlays)
{
    HttpFixture server(HttpFixture::Options{HttpFixture::Security::tls});
    ASSERT_TRUE(server.isListening()) << server.errorString().toStdString();
    // With a metaint of 4, four audio bytes come first, then a length byte of 1, meaning one block
    // of 16 bytes, which "StreamTitle='t';" fills exactly. The audio left over is "abcd" and
    // "efgh".
    server.route("/live", Response("ICY 200 OK").header("Content-Type", "audio/mpeg").header("icy-metaint", "4")
                              .write("abcd" + QByteArray(1, '\1') + "StreamTitle='t';" + "efgh").close());
    StreamRecorder recorder;
    recorder.open(server.url(QStringLiteral("/live")));
    ASSERT_TRUE(recorder.waitForEnd());
    // The message is built only when the check fails, that is when there is an error to
    // dereference.
    EXPECT_FALSE(recorder.endError().has_value()) << recorder.endError()->description().toStdString();
    ASSERT_TRUE(recorder.head().has_value());
    EXPECT_EQ(recorder.head()->url.scheme(), QStringLiteral("https"));
    EXPECT_EQ(recorder.audio(), "abcdefgh");
    EXPECT_EQ(recorder.metadata().size(), 1);
    ASSERT_EQ(server.requestCount(), 1);
    EXPECT_EQ(server.requests().front().header("Host"), "localhost:" + QByteArray::number(server.port()));
    EXPECT_EQ(recorder.brokenPromise(), "");
}

TEST_F(StreamConnectionTls, CertificateForAnotherHostIsRefused)
{
    HttpFixture server(HttpFixture::Options{HttpFixture::Security::tlsWrongHost});
    ASSERT_TRUE(server.isListening()) << server.errorString().toStdString();
    server.route("/live", Response::ok("secret", "audio/mpeg"));
    StreamRecorder recorder;
    recorder.open(server.url(QStringLiteral("/live")));
    ASSERT_TRUE(recorder.waitForEnd());
    const std::optional<StreamConnection::Error> error = recorder.endError();
    ASSERT_TRUE(error.has_value());
    // get() is tested for null first because the next check reads through the pointer.
    ASSERT_NE(error->get<StreamConnection::NetworkError>(), nullptr) << error->description().toStdString();
    EXPECT_EQ(error->get<StreamConnection::NetworkError>()->code, int(QAbstractSocket::SslHandshakeFailedError));
    EXPECT_TRUE(recorder.audio().isEmpty());
    // Not a byte of the request went out.
    EXPECT_EQ(server.requestCount(), 0);
}

// The two flags choose how each server speaks, while the scheme is written over the target's URL.
// That lets "icy" be tried against an ordinary plain server.
struct RedirectCase {
    const char *name;
    bool fromSecure;
    bool toSecure;
    const char *scheme; // of the location
    bool refused;
};

std::ostream &operator<<(std::ostream &out, const RedirectCase &c)
{
    return out << c.name;
}

class StreamConnectionTlsRedirect : public StreamConnectionTls, public testing::WithParamInterface<RedirectCase> {};

// Past a plain hop anyone on the way could read and replace the sound: giving up encryption ends
// the attempt, with a line in the log that names both addresses without their keys.
TEST_P(StreamConnectionTlsRedirect, DowngradeIsRefusedAndLogged)
{
    const RedirectCase &c = GetParam();
    HttpFixture from(HttpFixture::Options{c.fromSecure ? HttpFixture::Security::tls : HttpFixture::Security::plain});
    HttpFixture to(HttpFixture::Options{c.toSecure ? HttpFixture::Security::tls : HttpFixture::Security::plain});
    ASSERT_TRUE(from.isListening() && to.isListening());
    to.route("/live", Response::ok("sound", "audio/mpeg"));
    // Both addresses carry a key containing "secret", so a single search of the log line catches a
    // leak of either one.
    QUrl target = to.url(QStringLiteral("/live?listen_key=target-secret"));
    // Only the scheme changes; host, port and path still lead to the second server.
    target.setScheme(QString::fromLatin1(c.scheme));
    from.route("/start", Response::redirect(target.toEncoded()));
    StreamRecorder recorder;
    recorder.open(from.url(QStringLiteral("/start?listen_key=start-secret")), logging());
    ASSERT_TRUE(recorder.waitForEnd());
    const QStringList lines = log();
    if (c.refused) {
        ASSERT_TRUE(recorder.endError().has_value());
        EXPECT_EQ(recorder.failure(), StreamConnection::Failure::insecureRedirect());
        EXPECT_EQ(recorder.endError()->description(), StreamConnection::Failure::insecureRedirect().description());
        EXPECT_TRUE(recorder.audio().isEmpty());
        EXPECT_FALSE(recorder.head().has_value());
        EXPECT_EQ(to.requestCount(), 0) << "nothing goes out in the clear";
        // Fatal on a wrong count, since front() below needs a line to exist.
        ASSERT_EQ(lines.size(), 1);
        EXPECT_TRUE(lines.front().contains(from.url(QStringLiteral("/start")).toString())) << lines.front().toStdString();
        // Rebuilt without the query, because the log is expected to show the address with its key
        // left out.
        QUrl bareTarget = to.url(QStringLiteral("/live"));
        bareTarget.setScheme(QString::fromLatin1(c.scheme));
        EXPECT_TRUE(lines.front().contains(bareTarget.toString())) << lines.front().toStdString();
        EXPECT_FALSE(lines.front().contains(QStringLiteral("secret"))) << lines.front().toStdString();
    } else {
        EXPECT_EQ(recorder.audio(), "sound") << (recorder.endError() ? recorder.endError()->description().toStdString() : "");
        EXPECT_TRUE(lines.isEmpty()) << lines.join(u'\n').toStdString();
    }
}

// The names become part of the test names, so they must be unique and free of spaces. Only a
// secure start with an unencrypted target is refused: PlainToPlain gives up nothing and plays.
INSTANTIATE_TEST_SUITE_P(Table, StreamConnectionTlsRedirect, testing::Values(
    RedirectCase{"SecureToHttp", true, false, "http", true},
    RedirectCase{"SecureToIcy", true, false, "icy", true},
    RedirectCase{"SecureToSecure", true, true, "https", false},
    RedirectCase{"PlainToSecure", false, true, "https", false},
    RedirectCase{"PlainToPlain", false, false, "http", false}),
    [](const testing::TestParamInfo<RedirectCase> &info) { return std::string(info.param.name); });

} // namespace
