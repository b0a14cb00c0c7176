/*
 * Takes a client from no session to a connected one and back, with the service's answers scripted
 * by method name, and checks its state, its requests and its log. A connect asks for a token,
 * hands the authorization page to the browser and then repeats auth.getSession until a session, a
 * refusal or the limit of tries ends it. The fixture keeps the service, the keyring and the log
 * while clients come and go, so a restart is played by dropping one client and making another.
 * What the keyring holds is settled later than the client's state, so those checks wait.
 */
#include "Velumora/System/LastFMClientHarness.h"

#include "VelumoraCore/Metadata/LastFM.h"

#include <QDirIterator>
#include <QUrlQuery>

// Connecting, the session in the secret store, and the client without credentials or without a
// secret store. Each test runs in a process of its own (the Secret Service client keeps its first
// session bus for the life of the process).
namespace {

using State = LastFMClient::State;

// The attributes by which the tests look the session up. They have to match those the client
// stores it under, or the waits for the item run out.
const QMap<QString, QString> sessionItem{{QStringLiteral("server"), QStringLiteral("org.velumora.Velumora.lastfm")},
                                         {QStringLiteral("user"), QStringLiteral("session")}};

// Differs from its base only in asking for a keyring. The tests on the plain LastFMClientTest run
// without a secret store.
class LastFMClientWithKeyring : public LastFMClientTest {
protected:
    bool withKeyring() const override { return true; }
};

// One session from its first request to its removal. Two polls are refused with error 14, which
// means the listener has not approved the token yet, and the third brings the session. A second
// client then reads it back from the keyring, and disconnect() deletes it.
TEST_F(LastFMClientWithKeyring, ConnectsByPollingAndTheSessionOutlivesARestart)
{
    auto client = makeClient();
    EXPECT_EQ(client->state(), State::disconnected());

    service.script(QStringLiteral("auth.getToken"), {LastFMService::token(QStringLiteral("tok-SECRET-1"))});
    service.script(QStringLiteral("auth.getSession"),
                   {LastFMService::error(14, "Unauthorized Token - This token has not been authorized"),
                    LastFMService::error(14, nullptr),
                    LastFMService::session(QStringLiteral("listener"), QStringLiteral("sk-SECRET-1"))});
    client->connect();
    ASSERT_TRUE(waitForState(*client, State::connected(QStringLiteral("listener"))));
    // The two refused polls leave no mark between connecting and connected: while polling, error
    // 14 is a reason to ask again and not a failure.
    EXPECT_EQ(states, (QList<State>{State::disconnected(), State::connecting(), State::connected("listener")}));

    // The browser got the authorization page for the token, once.
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], LastFM::authURL(QStringLiteral("api-key-1"), QStringLiteral("tok-SECRET-1")));

    // One token request, three session requests, each signed with the shared secret.
    const auto calls = service.calls();
    ASSERT_EQ(calls.size(), 4);
    EXPECT_EQ(calls[0].parameters.value("method"), "auth.getToken");
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(calls[i].parameters.value("method"), "auth.getSession");
        EXPECT_EQ(calls[i].parameters.value("token"), "tok-SECRET-1");
    }
    for (const auto &call : calls) {
        EXPECT_EQ(call.request.method, "POST");
        EXPECT_EQ(call.request.header("Content-Type").value_or(""), "application/x-www-form-urlencoded");
        EXPECT_EQ(call.parameters.value("format"), "json");
        EXPECT_EQ(call.parameters.value("api_key"), "api-key-1");
        // A signature cannot cover itself, so api_sig is taken out before it is computed anew from
        // the rest of what was sent.
        LastFM::Parameters unsignedParameters = call.parameters;
        unsignedParameters.remove(QStringLiteral("api_sig"));
        EXPECT_EQ(call.parameters.value("api_sig"), LastFM::signature(unsignedParameters, "shh-SECRET-shh"));
        EXPECT_FALSE(call.request.body.contains("shh-SECRET-shh"));
    }

    // The session as the desktop's keyring holds it.
    std::optional<QByteArray> item;
    // There are two layers here: the read itself can fail, and a read that works can find no item.
    // Either way the wait goes on, because the item is stored only after the client is connected.
    ASSERT_TRUE(PeerTools::waitFor([&] {
        auto read = keyring->secret(sessionItem);
        item = read ? *read : std::nullopt;
        return item.has_value();
    }, 10000));
    // Compared byte for byte: compact JSON, with the key before the name.
    EXPECT_EQ(*item, R"({"key":"sk-SECRET-1","name":"listener"})");

    // A restart: a new client is connected as soon as the keyring answers, without a wait in
    // its start, with the stored name and key.
    client.reset();
    auto restarted = makeClient();
    EXPECT_EQ(restarted->state(), State::disconnected()) << "the keyring answers later";
    ASSERT_TRUE(PeerTools::waitFor([&] { return restarted->state() == State::connected(QStringLiteral("listener")); }, 10000));
    restarted->nowPlaying(track(QStringLiteral("Song"), 10));
    ASSERT_TRUE(service.waitForCalls(QStringLiteral("track.updateNowPlaying"), 1));
    // The state shows only the name. The sk parameter shows that the key came back from the
    // keyring as well.
    EXPECT_EQ(service.calls(QStringLiteral("track.updateNowPlaying"))[0].parameters.value("sk"), "sk-SECRET-1");

    // Forgetting the account removes the item; the next start is disconnected.
    restarted->disconnect();
    EXPECT_EQ(restarted->state(), State::disconnected());
    // Only a read that works and finds nothing counts as removed. A failed read must not pass for
    // an empty keyring.
    ASSERT_TRUE(PeerTools::waitFor([&] {
        auto read = keyring->secret(sessionItem);
        return read && !read->has_value();
    }, 10000));
    restarted.reset();
    // A new client is disconnected at first in any case, as the restarted one was. Only a state
    // that is still the same after the keyring had time to answer shows that nothing was stored.
    auto forgotten = makeClient();
    QTest::qWait(500); // the keyring's answer
    EXPECT_EQ(forgotten->state(), State::disconnected());
}

// Connects the same client twice, with a different key each time, and expects the second key to
// take the place of the first.
TEST_F(LastFMClientWithKeyring, ANewSessionReplacesTheStoredOne)
{
    auto client = makeClient();
    connectClient(*client, QStringLiteral("sk-SECRET-1"));
    connectClient(*client, QStringLiteral("sk-SECRET-2"));
    // The first session may still be in the keyring at this point, so the wait is for the second
    // key and not just for an item.
    ASSERT_TRUE(PeerTools::waitFor([&] {
        auto read = keyring->secret(sessionItem);
        return read && *read == QByteArray(R"({"key":"sk-SECRET-2","name":"listener"})");
    }, 10000));
    // A lookup could return the newer item while the older one is still there, so the number of
    // items is checked too.
    auto items = keyring->count(sessionItem);
    ASSERT_TRUE(items);
    EXPECT_EQ(*items, 1);
}

// Bad data in the keyring counts as no session: the client stays disconnected and does not report
// a failure.
TEST_F(LastFMClientWithKeyring, AStoredItemThatIsNoSessionIsIgnored)
{
    const struct {
        const char *what;
        QByteArray data;
    } cases[] = {
        {"not JSON", "sk-SECRET"},
        {"no key", R"({"name":"listener"})"},
        {"a key that is no text", R"({"name":"listener","key":7})"},
        {"an array", R"(["listener","sk-SECRET"])"},
    };
    auto attributes = sessionItem;
    attributes.insert(QStringLiteral("type"), QStringLiteral("plaintext"));
    for (const auto &c : cases) {
        ASSERT_TRUE(keyring->store(attributes, c.data));
        auto client = makeClient();
        QTest::qWait(500); // the keyring's answer
        EXPECT_EQ(client->state(), State::disconnected()) << c.what;
    }
    // The counterpart to the cases above: the same attributes with a well-formed session do
    // connect, so it was the data that was refused and not an item the client failed to find. The
    // order of the members and an unknown one do not matter.
    ASSERT_TRUE(keyring->store(attributes, R"({"name":"me","key":"sk-SECRET","extra":1})"));
    auto client = makeClient();
    EXPECT_TRUE(PeerTools::waitFor([&] { return client->state() == State::connected(QStringLiteral("me")); }, 10000));
}

// Without a secret store on the bus: connecting works for this run, one line says the session was
// not saved, nothing lands on disk, and the next start has no session.
TEST_F(LastFMClientTest, WithoutASecretStoreTheSessionLastsThisRunOnly)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // Set before the client is made, so that a file written to any of the usual places lands under
    // the one folder searched below.
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());

    auto client = makeClient();
    EXPECT_EQ(client->state(), State::disconnected());
    connectClient(*client);
    // The client is connected before it learns that the session cannot be stored, so the line may
    // come later.
    ASSERT_TRUE(PeerTools::waitFor([&] { return !logLines.isEmpty(); }, 10000));
    EXPECT_EQ(logLines.size(), 1) << logLines.join(u'\n').toStdString();
    EXPECT_TRUE(logLines.value(0).contains(QLatin1String("session is kept until the program ends")));

    // Still connected: now playing goes out with the session held in memory.
    client->nowPlaying(track(QStringLiteral("Song"), 1));
    ASSERT_TRUE(service.waitForCalls(QStringLiteral("track.updateNowPlaying"), 1));

    // Hidden files are included, since a program's own files in a home folder often begin with a
    // dot.
    QDirIterator files(home.path(), QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    QStringList found;
    while (files.hasNext())
        found << files.next();
    EXPECT_TRUE(found.isEmpty()) << found.join(u' ').toStdString();

    client.reset();
    EXPECT_EQ(makeClient()->state(), State::disconnected());
}

// Each case ends in the failed state with a text that depends on the kind of error. Codes 10 and
// 26 share one text, and answers without a usable token share another. Error 14 is a failure when
// the token request gets it, but only a reason to poll again when a session request does. One
// client serves all cases, so a connect also has to work after a failure.
TEST_F(LastFMClientTest, ConnectFailures)
{
    // The answer over the limit is valid JSON, 17 bytes longer than answerLimit: 16 before the
    // spaces and the closing brace after them. Its size is therefore the only ground for refusing
    // it.
    const struct {
        const char *what;
        QList<HttpFixture::Response> tokenAnswers;
        // Left empty where the connect is expected to end at the token request, before any poll.
        QList<HttpFixture::Response> sessionAnswers;
        QString message; // a fixed text of the program's: never the service's or the network's words
    } cases[] = {
        {"the service rejects the key", {LastFMService::error(10, "Invalid API key - You must be granted a valid key")},
         {}, QStringLiteral("Last.fm не приймає ключ цієї збірки Velumora.")},
        {"a suspended key", {LastFMService::error(26, "Suspended API key api-key-1")}, {},
         QStringLiteral("Last.fm не приймає ключ цієї збірки Velumora.")},
        {"the service is down", {LastFMService::error(11, "Service Offline")}, {}, QStringLiteral("Last.fm зараз не працює. Спробуйте пізніше.")},
        {"too many requests", {LastFMService::error(29, "Rate limit exceeded")}, {},
         QStringLiteral("Last.fm просить зачекати: забагато запитів. Спробуйте пізніше.")},
        {"an error without a message", {LastFMService::error(14, nullptr)}, {},
         QStringLiteral("Last.fm не підтвердив доступ. Спробуйте підключитися ще раз.")},
        {"an error of another kind, its message naming the request", {LastFMService::error(13, "Invalid signature tok-SECRET")}, {},
         QStringLiteral("Last.fm відхилив запит.")},
        {"no token in the answer", {LastFMService::json(R"({"tok":"x"})")}, {}, QStringLiteral("Last.fm не відповів")},
        {"a token that is no text", {LastFMService::json(R"({"token":5})")}, {}, QStringLiteral("Last.fm не відповів")},
        {"an answer that is no object", {LastFMService::json("[1,2]")}, {}, QStringLiteral("Last.fm не відповів")},
        {"an answer that is no JSON", {LastFMService::json("<html>oops</html>", "HTTP/1.1 502 Bad Gateway")}, {},
         QStringLiteral("Last.fm не відповів")},
        // Cut in the middle of an answer: what came is no answer.
        {"a dropped connection", {LastFMService::dropped()}, {}, QStringLiteral("Last.fm не відповів")},
        {"a session request refused otherwise", {LastFMService::token(QStringLiteral("tok-SECRET"))},
         {LastFMService::error(14, nullptr), LastFMService::error(4, "Invalid authentication token tok-SECRET")},
         QStringLiteral("Last.fm не підтвердив доступ. Спробуйте підключитися ще раз.")},
        {"a session request dropped", {LastFMService::token(QStringLiteral("tok-SECRET"))}, {LastFMService::dropped()},
         QStringLiteral("Last.fm не відповів")},
        // A token, only in an answer larger than any the service gives: refused as it arrives.
        {"an answer over the limit", {LastFMService::json(R"({"token":"tok-1")" + QByteArray(LastFMClient::answerLimit, ' ') + "}")}, {},
         QStringLiteral("Last.fm не відповів")},
        {"an endless answer",
         {HttpFixture::Response("HTTP/1.1 200 OK").header("Content-Type", "application/json").write(R"({"token":"tok-1")").repeat("    ")},
         {}, QStringLiteral("Last.fm не відповів")},
    };
    auto client = makeClient();
    for (const auto &c : cases) {
        service.script(QStringLiteral("auth.getToken"), c.tokenAnswers);
        service.script(QStringLiteral("auth.getSession"), c.sessionAnswers);
        // From the second round on the state is already failed here. The wait below relies on
        // connect() leaving that state at once; otherwise it would pass on the result of the round
        // before.
        client->connect();
        ASSERT_TRUE(PeerTools::waitFor([&] { return client->state().kind == LastFMClient::StateCase::failed; }, 10000))
            << c.what;
        EXPECT_EQ(client->state().text, c.message) << c.what;
        ASSERT_FALSE(logLines.isEmpty()) << c.what;
        EXPECT_TRUE(logLines.last().startsWith(QLatin1String("Last.fm: connecting failed"))) << logLines.last().toStdString();
    }
    // Neither the service's words nor the address reach the log.
    for (const QString &line : std::as_const(logLines)) {
        EXPECT_FALSE(line.contains(QLatin1String("127.0.0.1"))) << line.toStdString();
        // The scripted messages for codes 10, 13 and 4 all begin with this word, so one search
        // covers the three of them.
        EXPECT_FALSE(line.contains(QLatin1String("Invalid"))) << line.toStdString();
    }
}

// No answer at all: the platform's words name the request's address, so the listener and the log
// get a fixed text and the network error's number instead.
TEST_F(LastFMClientTest, AServiceThatCannotBeReachedFailsTheConnect)
{
    auto o = options();
    // Nothing listens on a free port, so the connection is refused. The endpoint carries a key in
    // its query, which makes the address itself something the log must not show.
    o.endpoint = QUrl(QStringLiteral("http://127.0.0.1:%1/2.0/?api_key=SECRET-in-address").arg(PeerTools::freeTcpPort()));
    auto client = makeClient(std::nullopt, std::move(o));
    client->connect();
    ASSERT_TRUE(PeerTools::waitFor([&] { return client->state().kind == LastFMClient::StateCase::failed; }, 10000));
    EXPECT_EQ(client->state().text, QStringLiteral("Немає зв’язку з Last.fm. Перевірте з’єднання з інтернетом і спробуйте ще раз."));
    ASSERT_FALSE(logLines.isEmpty());
    // The number is Qt's own value for a refused connection, which is 1.
    EXPECT_EQ(logLines.last(), QStringLiteral("Last.fm: connecting failed, network error %1").arg(int(QNetworkReply::ConnectionRefusedError)));
    for (const QString &line : std::as_const(logLines))
        EXPECT_FALSE(line.contains(QLatin1String("127.0.0.1"))) << line.toStdString();
}

// A listener who never approves the token is no error: the client ends disconnected, not failed.
// The sixty requests are the one scripted answer without a key and 59 times error 14 from the
// fallback.
TEST_F(LastFMClientTest, GivesUpAfterSixtySessionRequests)
{
    service.script(QStringLiteral("auth.getToken"), {LastFMService::token(QStringLiteral("tok-SECRET"))});
    // A session answer without a session counts as a try like error 14.
    service.script(QStringLiteral("auth.getSession"), {LastFMService::json(R"({"session":{"name":"x"}})")});
    service.setFallback(QStringLiteral("auth.getSession"), LastFMService::error(14, nullptr));
    auto client = makeClient();
    client->connect();
    // Waits for any end of the connect, so that a wrong final state shows in the next check
    // instead of as a timeout.
    ASSERT_TRUE(PeerTools::waitFor([&] { return client->state() != State::connecting(); }, 20000));
    EXPECT_EQ(client->state(), State::disconnected());
    EXPECT_EQ(service.calls(QStringLiteral("auth.getSession")).size(), 60);
    // A poll still running after the end would raise the count to 61.
    QTest::qWait(50);
    EXPECT_EQ(service.calls(QStringLiteral("auth.getSession")).size(), 60);
}

TEST_F(LastFMClientTest, CancellingStopsThePolling)
{
    auto o = options();
    // Long enough for the cancel to come before a second poll. The 500 ms wait below then covers
    // two further intervals, so polling that went on would show in the count.
    o.pollInterval = std::chrono::milliseconds(200);
    auto client = makeClient(std::nullopt, std::move(o));
    // Fallbacks rather than scripted answers, because this test connects several times and the
    // number of requests is not fixed.
    service.setFallback(QStringLiteral("auth.getToken"), LastFMService::token(QStringLiteral("tok-SECRET")));
    service.setFallback(QStringLiteral("auth.getSession"), LastFMService::error(14, nullptr));

    client->connect();
    ASSERT_TRUE(service.waitForCalls(QStringLiteral("auth.getSession"), 1));
    client->cancelConnect();
    EXPECT_EQ(client->state(), State::disconnected());
    QTest::qWait(500);
    EXPECT_EQ(service.calls(QStringLiteral("auth.getSession")).size(), 1);
    EXPECT_EQ(client->state(), State::disconnected());

    // Connecting again starts over with a new token; the old job's answers count no more.
    client->connect();
    // Called while the connect before it is still under way; the client has to stay in connecting.
    client->connect();
    EXPECT_EQ(client->state(), State::connecting());
    // The count includes the poll from before the cancel, so 2 means the new connect has polled
    // once.
    ASSERT_TRUE(service.waitForCalls(QStringLiteral("auth.getSession"), 2));
    // Given while the client is polling: a scripted answer goes before the fallback, so the next
    // poll brings the session.
    service.script(QStringLiteral("auth.getSession"),
                   {LastFMService::session(QStringLiteral("listener"), QStringLiteral("sk-SECRET"))});
    ASSERT_TRUE(waitForState(*client, State::connected(QStringLiteral("listener"))));
    // A cancel after the end changes nothing but the state.
    client->cancelConnect();
    EXPECT_EQ(client->state(), State::disconnected());
}

// Unavailable is a state that connect(), cancelConnect() and disconnect() all leave as it is.
// Tracks are neither sent nor kept for later. The client gets a queue path so that the last check
// means something, as without one there would be no file in any case.
TEST_F(LastFMClientTest, WithoutCredentialsNothingHappens)
{
    auto o = options();
    o.credentials = std::optional<LastFMCredentials>();
    auto client = makeClient(queuePath(), std::move(o));
    EXPECT_EQ(client->state(), State::unavailable());
    EXPECT_FALSE(client->hasCredentials());
    client->connect();
    EXPECT_EQ(client->state(), State::unavailable());
    client->cancelConnect();
    EXPECT_EQ(client->state(), State::unavailable());
    client->disconnect();
    EXPECT_EQ(client->state(), State::unavailable());
    client->nowPlaying(track(QStringLiteral("Song"), 300));
    client->trackEnded(track(QStringLiteral("Song"), 300), true);
    QTest::qWait(50);
    EXPECT_TRUE(service.calls().isEmpty());
    EXPECT_TRUE(client->waiting().isEmpty());
    EXPECT_FALSE(QFile::exists(queuePath()));
}

// Writes and change signals are counted apart. Assigning false to a switch that is already false
// gives one write and no signal; assigning true then makes it two writes and one signal.
TEST_F(LastFMClientTest, TheScrobblingSwitchIsRememberedOnEveryAssignment)
{
    EXPECT_TRUE(makeClient()->isScrobbling());
    // Changed before the next client is made, which has to start with the stored value.
    storedScrobbling = false;
    auto client = makeClient();
    EXPECT_FALSE(client->isScrobbling());
    int changes = 0;
    QObject::connect(client.get(), &LastFMClient::isScrobblingChanged, [&] { ++changes; });
    client->setIsScrobbling(false);
    EXPECT_EQ(scrobblingWrites, 1);
    EXPECT_EQ(changes, 0);
    client->setIsScrobbling(true);
    EXPECT_EQ(scrobblingWrites, 2);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(storedScrobbling, true);
}

// Plain http to a host that is not this machine fails both halves of the rule. The line is there
// as soon as the client is made, before any connect().
TEST_F(LastFMClientTest, OnlyASecureOrLoopbackAddressReplacesTheService)
{
    auto o = options();
    o.endpoint = QUrl(QStringLiteral("http://example.com/2.0/"));
    auto client = makeClient(std::nullopt, std::move(o));
    ASSERT_EQ(logLines.size(), 1);
    EXPECT_TRUE(logLines[0].contains(QLatin1String("neither https nor loopback")));
}

} // namespace
