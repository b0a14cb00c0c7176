// The live check through the engine's probe against loopback HTTP servers: a short MP3 served as
// a radio station, a closed port, a web page, and a sheet closed while its check runs.

#include "Support/HttpFixture.h"
#include "Support/MediaFixtures.h"
#include "Support/PeerTools.h"
#include "Support/QtPrinters.h"
#include "Velumora/App/Adapters/ProbeStreamTester.h"
#include "Velumora/Audio/StreamProbe.h"
#include "Velumora/Model/ViewModels/StreamCheck.h"
#include "VelumoraCore/Localization.h"

#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

using State = StreamCheck::State;

// A port on loopback that nothing listens on.
quint16 closedPort()
{
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost))
        return 0;
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

// The threads this program's queues run on, by their (shortened) system names.
int programThreads()
{
    return PeerTools::threadsNamed("org.velumora");
}

struct Checked {
    State state = State::idle;
    QString text;
    QList<std::optional<QString>> found;
};

Checked check(const QUrl &url)
{
    StreamCheck check(std::make_shared<ProbeStreamTester>());
    Checked result;
    check.run(url, [&](const std::optional<QString> &name) { result.found.append(name); });
    EXPECT_EQ(check.state(), State::running);
    EXPECT_TRUE(QTest::qWaitFor([&] { return check.state() != State::running; }, 30000));
    result.state = check.state();
    result.text = check.text();
    return result;
}

TEST(StreamCheckPeer, WhatACheckReports)
{
    VELUMORA_SKIP_WITHOUT(MediaFixtures::programs());
    const QByteArray mp3 = MediaFixtures::threeSecondMp3();
    ASSERT_FALSE(mp3.isEmpty());
    HttpFixture web;
    ASSERT_TRUE(web.isListening()) << web.errorString().toStdString();
    web.route("/live.mp3", HttpFixture::Response("HTTP/1.0 200 OK")
                               .header("Content-Type", "audio/mpeg")
                               .header("icy-name", "Test FM")
                               .header("icy-br", "128")
                               .write(mp3)
                               .close());
    web.route("/page.html", HttpFixture::Response::ok("<html><body>Радіо тут немає</body></html>", "text/html"));
    const quint16 port = closedPort();
    ASSERT_NE(port, 0);
    const QUrl refused(QStringLiteral("http://127.0.0.1:%1/live.mp3").arg(port));
    // What the engine says of a refused connection, in its own words.
    const std::optional<QString> refusal = StreamProbe::run(refused, StreamCheck::seconds).error;
    ASSERT_TRUE(refusal);

    {
        SCOPED_TRACE("a radio station");
        const Checked result = check(web.url(QStringLiteral("/live.mp3")));
        EXPECT_EQ(result.state, State::ok) << result.text.toStdString();
        EXPECT_TRUE(result.text.startsWith(QStringLiteral("MP3, "))) << result.text.toStdString();
        EXPECT_TRUE(result.text.endsWith(QStringLiteral(" · 128 кбіт/с"))) << result.text.toStdString();
        EXPECT_EQ(result.found, (QList<std::optional<QString>> {QStringLiteral("Test FM")}));
    }
    {
        SCOPED_TRACE("a closed port");
        const Checked result = check(refused);
        EXPECT_EQ(result.state, State::failed);
        EXPECT_EQ(result.text, *refusal);
        EXPECT_NE(result.text, QStringLiteral("За адресою немає звуку"));
        EXPECT_TRUE(result.found.isEmpty());
    }
    {
        SCOPED_TRACE("a web page");
        const Checked result = check(web.url(QStringLiteral("/page.html")));
        EXPECT_EQ(result.state, State::failed);
        EXPECT_EQ(result.text, QStringLiteral("За адресою немає звуку"));
        EXPECT_TRUE(result.found.isEmpty());
    }
}

// The listener reads why a stream failed in the interface's language, never the network library's
// English words.
TEST(StreamCheckPeer, ARefusedConnectionReadsInTheInterfacesLanguage)
{
    const quint16 port = closedPort();
    ASSERT_NE(port, 0);
    const QUrl refused(QStringLiteral("http://127.0.0.1:%1/live.mp3").arg(port));
    const struct {
        const char *language;
        const char *text;
    } cases[] = {{"uk", "Сервер не приймає з’єднання"}, {"en", "The server refuses the connection"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        ASSERT_TRUE(Localization::install(QLatin1String(c.language)));
        const Checked result = check(refused);
        EXPECT_EQ(result.state, State::failed);
        EXPECT_EQ(result.text, QString::fromUtf8(c.text));
    }
    Localization::install(QStringLiteral("uk"));
}

TEST(StreamCheckPeer, DroppingACheckUnderWayLeavesNothingRunning)
{
    HttpFixture web;
    ASSERT_TRUE(web.isListening()) << web.errorString().toStdString();
    // A station that answers and then sends nothing: the probe would wait out its time.
    web.route("/silent.mp3", HttpFixture::Response("HTTP/1.0 200 OK").header("Content-Type", "audio/mpeg").stall());
    const int threadsBefore = programThreads();
    bool answered = false;
    {
        StreamCheck check(std::make_shared<ProbeStreamTester>());
        check.run(web.url(QStringLiteral("/silent.mp3")), [&](const std::optional<QString> &) { answered = true; });
        ASSERT_TRUE(web.waitForOpenConnections(1));
        EXPECT_GT(programThreads(), threadsBefore) << "the check and its probe run on queues of their own";
        EXPECT_EQ(check.state(), State::running);
    }
    // Gone with the check: its connection, its queues, and any answer.
    EXPECT_TRUE(web.waitForOpenConnections(0, 5s));
    // A joined thread leaves the system's list a moment after it is joined.
    EXPECT_TRUE(QTest::qWaitFor([&] { return programThreads() == threadsBefore; }, 2000));
    QTest::qWait(100);
    EXPECT_FALSE(answered);

    // A new check replaces one under way the same way.
    StreamCheck check(std::make_shared<ProbeStreamTester>());
    check.run(web.url(QStringLiteral("/silent.mp3")), [&](const std::optional<QString> &) { answered = true; });
    ASSERT_TRUE(web.waitForOpenConnections(1));
    check.reset();
    EXPECT_TRUE(web.waitForOpenConnections(0, 5s));
    EXPECT_EQ(check.state(), State::idle);
    EXPECT_TRUE(QTest::qWaitFor([&] { return programThreads() == threadsBefore; }, 2000));
}

} // namespace
