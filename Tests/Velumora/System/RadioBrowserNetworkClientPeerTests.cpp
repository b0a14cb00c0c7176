// The directory client against stand-ins of the directory: HTTPS servers on loopback with the
// test authority's certificate, found through a stand-in DNS server's SRV records.

#include "Support/ChildTest.h"
#include "Support/DnsStandIn.h"
#include "Support/HttpFixture.h"
#include "Support/PeerTools.h"
#include "Support/QtPrinters.h"
#include "Support/TestCertificates.h"
#include "Velumora/Model/PlaybackModelHarness.h"
#include "Platform/UserDefaults.h"
#include "Velumora/System/RadioBrowserNetworkClient.h"
#include "VelumoraCore/Directory/RadioBrowserCache.h"
#include "VelumoraCore/UserAgent.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QUrlQuery>

#include <iostream>
#include <memory>

namespace {

using namespace std::chrono_literals;

// Checks how the directory client picks a server, reads its answer and falls back when that fails.
// A request goes to the first host in the client's list and moves on to the next on failure;
// hosts() shows whether the failed one was also put last. Two local servers give the same answers
// unless a test changes a route, so request counts and station numbers reveal which one replied.
// Answers come through callbacks, which the helpers await while events run. Later tests cover
// finding servers through DNS, quitting during a lookup, reporting plays from the model and
// reading the settings.
const QString serviceName = QStringLiteral("_api._tcp.directory.test");

// Pads the number with zeros to twelve digits, so 60 gives an identifier ending in 000000000060.
// The result has the canonical UUID form, which clicks require.
QString uuidOf(qint64 n)
{
    return QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

// `count` stations from number `first` on, as the directory writes them.
QByteArray stations(qint64 first, qint64 count)
{
    // The numbers run from first up to, but not including, first + count: 60 and 10 give stations
    // 60 to 69. Tests start some lists at 100 or 200 so that a station's number tells which route
    // answered.
    QJsonArray array;
    for (qint64 n = first; n < first + count; ++n)
        array.append(QJsonObject {{QStringLiteral("stationuuid"), uuidOf(n)},
                                  {QStringLiteral("name"), QStringLiteral("Station %1").arg(n)},
                                  {QStringLiteral("url"), QStringLiteral("http://stream.example/%1").arg(n)},
                                  {QStringLiteral("codec"), QStringLiteral("MP3")},
                                  {QStringLiteral("bitrate"), 128}});
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

// A directory of 70 stations: pages as the query's offset and limit ask.
HttpFixture::Response searchAnswer(const HttpFixture::Request &request)
{
    const QUrlQuery query(QString::fromUtf8(request.query()));
    const qint64 offset = query.queryItemValue(QStringLiteral("offset")).toLongLong();
    const qint64 limit = query.queryItemValue(QStringLiteral("limit")).toLongLong();
    // Cuts the page to what is left and never below zero. With a limit of 60, offset 0 gives 60
    // stations, offset 60 gives 10, and offset 120 would give -50 and so none.
    const qint64 count = std::max<qint64>(0, std::min<qint64>(limit, 70 - offset));
    return HttpFixture::Response::ok(stations(offset, count), "application/json");
}

// Each test gets two fresh servers and one cache folder. Clients made with makeClient() share that
// folder, so a second client behaves like the program after a restart.
class RadioBrowserClientPeer : public testing::Test {
protected:
    void SetUp() override
    {
        // Comes before any connection, since the servers' certificates are signed by an authority
        // that only the tests know.
        VELUMORA_TRUST_TEST_CERTIFICATES();
        ASSERT_TRUE(m_cache.isValid());
        for (auto &server : servers) {
            server = std::make_unique<HttpFixture>(HttpFixture::Options {HttpFixture::Security::tls});
            ASSERT_TRUE(server->isListening()) << server->errorString().toStdString();
            server->route("/json/stations/search", searchAnswer);
            server->route("/json/countries", HttpFixture::Response::ok(
                R"([{"name":"Ukraine","iso_3166_1":"UA","stationcount":900},{"name":"Poland","iso_3166_1":"PL","stationcount":400}])",
                "application/json"));
            // Clicks, "/json/url/" and the UUID.
            server->setDefaultRoute([](const HttpFixture::Request &request) {
                // Any other path is answered as not found, so a request the client should not make
                // does not pass for a good one.
                if (!request.path().startsWith("/json/url/"))
                    return HttpFixture::Response::notFound();
                return HttpFixture::Response::ok(R"({"ok":true,"url":"http://stream.example/clicked"})", "application/json");
            });
        }
    }

    // A client that knows the servers as its base addresses, without discovery.
    std::unique_ptr<RadioBrowserNetworkClient> makeClient(QList<QUrl> addresses = {})
    {
        // The order of the addresses is the order in which the servers are tried. No service name
        // is set, so the list stays as given.
        RadioBrowserNetworkClient::Options options;
        options.fallbackAddresses = addresses.isEmpty() ? QList<QUrl> {servers[0]->baseUrl(), servers[1]->baseUrl()} : addresses;
        options.cacheFolder = m_cache.filePath(QStringLiteral("RadioBrowser"));
        // Shorter than the 20 seconds the helpers wait, so a silent server runs into the client's
        // own limit first.
        options.requestTimeout = 5s;
        options.onLog = [](const QString &) {};
        return std::make_unique<RadioBrowserNetworkClient>(options);
    }

    // A client that looks the service up at that name server, the second server its fallback.
    RadioBrowserNetworkClient::Options discoveringOptions(const QHostAddress &nameserver) const
    {
        RadioBrowserNetworkClient::Options options;
        options.serviceName = serviceName;
        options.nameserver = nameserver;
        // Only the second server is a fallback. An answer from the first therefore proves that it
        // was found through DNS.
        options.fallbackAddresses = {servers[1]->baseUrl()};
        options.cacheFolder = QString();
        options.onLog = [](const QString &) {};
        return options;
    }

    // Turns the callback into a return value by running events until it is called. An empty result
    // means that the client had no page to give; a callback that never comes is reported as a
    // failure here.
    std::optional<RadioBrowserClient::Page> search(RadioBrowserClient &client, const RadioBrowser::Query &query)
    {
        bool answered = false;
        std::optional<RadioBrowserClient::Page> page;
        client.search(query, [&](const std::optional<RadioBrowserClient::Page> &answer) {
            answered = true;
            page = answer;
        });
        EXPECT_TRUE(PeerTools::waitFor([&] { return answered; }, 20000)) << "no answer";
        return page;
    }

    // Works like search(), but a stored list may answer without any request, so tests count the
    // requests separately.
    std::optional<QList<RadioBrowser::Country>> countries(RadioBrowserClient &client)
    {
        bool answered = false;
        std::optional<QList<RadioBrowser::Country>> list;
        client.countries([&](const std::optional<QList<RadioBrowser::Country>> &answer) {
            answered = true;
            list = answer;
        });
        EXPECT_TRUE(PeerTools::waitFor([&] { return answered; }, 20000)) << "no answer";
        return list;
    }

    // Compares only the beginning of the path, so requests of other kinds to the same server are
    // left out of the count.
    static qsizetype requestsTo(const HttpFixture &server, const QByteArray &path)
    {
        qsizetype count = 0;
        for (const auto &request : server.requests())
            count += request.path().startsWith(path) ? 1 : 0;
        return count;
    }

    // Held by pointer so that a test can stop a server with reset(). Its address must be read
    // before that, as the pointer is empty afterwards.
    std::unique_ptr<HttpFixture> servers[2];
    QTemporaryDir m_cache;
};

// Fetches both pages of the 70-station directory and checks the exact request, since the order and
// paging depend on its parameters.
TEST_F(RadioBrowserClientPeer, SearchesPageByPage)
{
    auto client = makeClient();
    RadioBrowser::Query query;
    // The outer spaces must be trimmed, and the ampersand must be encoded, or it would end the
    // name parameter early.
    query.name = QStringLiteral("  rock & roll ");
    query.countryCode = QStringLiteral("UA");
    const auto first = search(*client, query);
    ASSERT_TRUE(first);
    // One full page is 60 stations, the limit the client sends. 10 of the 70 remain for the next
    // page.
    EXPECT_EQ(first->fetched, 60);
    ASSERT_EQ(first->stations.size(), 60);
    // The client puts "rb:" before the directory's UUID, which marks the station's origin in its
    // id.
    EXPECT_EQ(first->stations[0].id, QStringLiteral("rb:") + uuidOf(0));
    EXPECT_EQ(first->stations[0].codec, QStringLiteral("MP3"));

    ASSERT_EQ(servers[0]->requestCount(), 1);
    const HttpFixture::Request request = servers[0]->requests()[0];
    EXPECT_EQ(request.path(), QByteArray("/json/stations/search"));
    EXPECT_EQ(request.query(), QByteArray("hidebroken=true&order=clickcount&reverse=true&limit=60&offset=0&name=rock%20%26%20roll&countrycode=UA"));
    EXPECT_EQ(request.header("User-Agent"), UserAgent::standard().toUtf8());

    // next() asks for the same search one page on, at offset 60, where 70 - 60 = 10 stations are
    // left.
    const auto second = search(*client, query.next());
    ASSERT_TRUE(second);
    EXPECT_EQ(second->fetched, 10) << "the last page is short";
    EXPECT_EQ(second->stations.first().id, QStringLiteral("rb:") + uuidOf(60));
    EXPECT_EQ(servers[1]->requestCount(), 0) << "the first server answered both";
}

// The second record's bitrate is a text instead of a number, so that record alone fails to decode.
TEST_F(RadioBrowserClientPeer, ABadRecordCostsOnlyItself)
{
    servers[0]->route("/json/stations/search", HttpFixture::Response::ok(
        R"([{"stationuuid":"00000000-0000-4000-8000-000000000001","name":"Good","url":"http://s/1"},
            {"stationuuid":"00000000-0000-4000-8000-000000000002","name":"Bad","url":"http://s/2","bitrate":"128"},
            {"stationuuid":"00000000-0000-4000-8000-000000000003","name":"Also good","url":"http://s/3"}])",
        "application/json"));
    auto client = makeClient();
    const auto page = search(*client, RadioBrowser::Query {});
    ASSERT_TRUE(page);
    EXPECT_EQ(page->stations.size(), 2);
    // Counts the records the server sent, the dropped one included, so 3 were fetched while 2 are
    // usable.
    EXPECT_EQ(page->fetched, 3);
    EXPECT_EQ(servers[1]->requestCount(), 0) << "the page did not fail over";
    EXPECT_EQ(client->hosts().first(), servers[0]->baseUrl()) << "nor was its server demoted";
}

// A refused connection moves the server to the end of the list, so later requests do not try it
// first again.
TEST_F(RadioBrowserClientPeer, AFailingFirstServerMovesToTheSecond)
{
    auto client = makeClient();
    // Both addresses are read now, because the first server object is gone two lines below.
    const QUrl first = servers[0]->baseUrl();
    const QUrl second = servers[1]->baseUrl();
    servers[0].reset(); // refuses connections from now on
    const auto page = search(*client, RadioBrowser::Query {});
    ASSERT_TRUE(page);
    EXPECT_EQ(page->fetched, 60);
    EXPECT_EQ(client->hosts(), (QList<QUrl> {second, first})) << "the failed server is tried last";
    // Forgets the first search, so the count at the end covers the next page alone.
    servers[1]->clearRequests();
    ASSERT_TRUE(search(*client, RadioBrowser::Query {}.next()));
    EXPECT_EQ(servers[1]->requestCount(), 1);
}

// A server that answers with an error status is reachable but has nothing for this request. The
// next one is asked, and the order stays as it was; compare the malformed answer below, which
// costs the server its place.
TEST_F(RadioBrowserClientPeer, AnErrorStatusSkipsTheServerWithoutDemotingIt)
{
    servers[0]->route("/json/stations/search", HttpFixture::Response::notFound());
    auto client = makeClient();
    ASSERT_TRUE(search(*client, RadioBrowser::Query {}));
    EXPECT_EQ(servers[1]->requestCount(), 1);
    EXPECT_EQ(client->hosts().first(), servers[0]->baseUrl());
}

TEST_F(RadioBrowserClientPeer, MalformedJsonDemotesTheServer)
{
    // The status says success, but the body is a web page, so the failure shows only when the
    // answer is decoded.
    servers[0]->route("/json/stations/search", HttpFixture::Response::ok("<html>maintenance</html>", "text/html"));
    auto client = makeClient();
    ASSERT_TRUE(search(*client, RadioBrowser::Query {}));
    EXPECT_EQ(client->hosts().last(), servers[0]->baseUrl());
}

// A page that was fetched once is kept on disk and answers when no server can be reached.
TEST_F(RadioBrowserClientPeer, WithEveryServerStoppedTheStoredPageAnswers)
{
    auto client = makeClient();
    RadioBrowser::Query query;
    query.name = QStringLiteral("jazz");
    const auto online = search(*client, query);
    ASSERT_TRUE(online);
    servers[0].reset();
    servers[1].reset();

    // The addresses are passed in because both servers are gone: without them makeClient() would
    // read its defaults through empty pointers.
    auto offline = makeClient(client->hosts()); // a later start, offline
    const auto stored = search(*offline, query);
    ASSERT_TRUE(stored);
    // The whole page must survive storing and loading, not just its stations.
    EXPECT_EQ(*stored, *online);
    // Each page is stored for its own query and offset, so having the first page does not help
    // with the second.
    EXPECT_FALSE(search(*offline, query.next())) << "a page never fetched has no stored answer";
    const auto list = countries(*offline);
    EXPECT_FALSE(list) << "nor have the countries";
}

// The list of countries is answered from disk for a day, even by a new client on the same folder.
TEST_F(RadioBrowserClientPeer, ASecondCountriesWithinADayMakesNoRequest)
{
    auto client = makeClient();
    const auto first = countries(*client);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size(), 2);
    auto later = makeClient(); // also after a restart
    const auto second = countries(*later);
    ASSERT_TRUE(second);
    EXPECT_EQ(*second, *first);
    // Summed over both servers, so a second request would be noticed wherever it went.
    EXPECT_EQ(requestsTo(*servers[0], "/json/countries") + requestsTo(*servers[1], "/json/countries"), 1);
    EXPECT_EQ(servers[0]->requests()[0].query(), QByteArray("hidebroken=true"));

    // A day and a bit later the list is asked for again.
    QFile stored(QDir(m_cache.filePath(QStringLiteral("RadioBrowser")))
                     .filePath(RadioBrowserCache::key(QStringLiteral("/json/countries"), {{QStringLiteral("hidebroken"), QStringLiteral("true")}}) +
                               QStringLiteral(".json")));
    ASSERT_TRUE(stored.open(QIODevice::ReadWrite));
    // 86500 seconds is a day of 86400 and 100 more. Changing the file's modification time is
    // enough to age the list, so its age is taken from there. The file has to be open for the time
    // to be set.
    ASSERT_TRUE(stored.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-86500), QFileDevice::FileModificationTime));
    stored.close();
    ASSERT_TRUE(countries(*later));
    // One request from the start of the test and one now that the stored list is too old.
    EXPECT_EQ(requestsTo(*servers[0], "/json/countries"), 2);
}

TEST_F(RadioBrowserClientPeer, TagsAskForTheMostUsedFirst)
{
    // The second tag has no station count, which makes it unusable.
    servers[0]->route("/json/tags", HttpFixture::Response::ok(R"([{"name":"pop","stationcount":9},{"name":"rock"}])", "application/json"));
    auto client = makeClient();
    bool answered = false;
    std::optional<QList<RadioBrowser::Tag>> tags;
    client->tags(80, [&](const auto &answer) {
        answered = true;
        tags = answer;
    });
    ASSERT_TRUE(PeerTools::waitFor([&] { return answered; }, 20000));
    ASSERT_TRUE(tags);
    EXPECT_EQ(*tags, (QList<RadioBrowser::Tag> {{QStringLiteral("pop"), 9}})) << "the tag without a count is skipped";
    // The limit is the number passed to tags(), and the sorting is left to the server.
    EXPECT_EQ(servers[0]->requests()[0].query(), QByteArray("order=stationcount&reverse=true&hidebroken=true&limit=80"));
}

// The identifier becomes part of the request's path, so only a whole UUID is accepted. Anything
// else could lead the request to another place on the server.
TEST_F(RadioBrowserClientPeer, ClicksOnlyForCanonicalUuids)
{
    auto client = makeClient();
    int answers = 0;
    std::optional<QUrl> stream;
    // Given in capitals on purpose: the request below carries it in small letters.
    client->click(QStringLiteral("9617A958-0601-11E8-AE97-52543BE04C81"), [&](const std::optional<QUrl> &answer) {
        ++answers;
        stream = answer;
    });
    ASSERT_TRUE(PeerTools::waitFor([&] { return answers == 1; }, 20000));
    EXPECT_EQ(stream, QUrl(QStringLiteral("http://stream.example/clicked")));
    ASSERT_EQ(servers[0]->requestCount(), 1);
    EXPECT_EQ(servers[0]->requests()[0].target, QByteArray("/json/url/9617a958-0601-11e8-ae97-52543be04c81")) << "no \"?\" without items";

    // Path steps, a query, trailing parts, spaces and no text at all. Each one must be refused
    // before a request is made.
    for (const char *unsafe : {"../stations/search?name=x", "9617a958-0601-11e8-ae97-52543be04c81/../../x", "a b", ""})
        client->click(QString::fromUtf8(unsafe), [&](const std::optional<QUrl> &answer) {
            ++answers;
            EXPECT_FALSE(answer);
        });
    // One answer from the good click and four refusals make 5. No events have run since the loop,
    // so the refusals came inside the calls themselves.
    EXPECT_EQ(answers, 5) << "refused at once";
    // Lets a request that was started in spite of the refusal go out before the count is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(servers[0]->requestCount() + servers[1]->requestCount(), 1);
}

// What the directory hands back for a click is played as a stream: only a web address is.
TEST_F(RadioBrowserClientPeer, AClickHandsBackOnlyWebAddresses)
{
    struct Case {
        const char *reply;
        std::optional<QUrl> stream;
    };
    // Only http and https with a host pass. The last address has the right scheme but names no
    // host.
    const Case cases[] = {
        {R"({"ok":true,"url":"https://stream.example/live"})", QUrl(QStringLiteral("https://stream.example/live"))},
        {R"({"ok":true,"url":"http://stream.example/live"})", QUrl(QStringLiteral("http://stream.example/live"))},
        {R"({"ok":true,"url":"file:///etc/passwd"})", std::nullopt},
        {R"({"ok":true,"url":"data:audio/mpeg;base64,AAAA"})", std::nullopt},
        {R"({"ok":true,"url":"ftp://stream.example/live"})", std::nullopt},
        {R"({"ok":true,"url":"http:///live"})", std::nullopt},
    };
    auto client = makeClient();
    for (const Case &c : cases) {
        // Each round uses the same station with another reply, so the client must ask again and
        // not reuse an earlier click's answer.
        servers[0]->setDefaultRoute(HttpFixture::Response::ok(c.reply, "application/json"));
        bool answered = false;
        std::optional<QUrl> stream;
        client->click(uuidOf(1), [&](const std::optional<QUrl> &answer) {
            answered = true;
            stream = answer;
        });
        ASSERT_TRUE(PeerTools::waitFor([&] { return answered; }, 20000)) << c.reply;
        // The second server would still offer a good address, so an empty result also shows that a
        // refused address does not send the client there.
        EXPECT_EQ(stream, c.stream) << c.reply;
    }
}

// A server that trickles its answer a byte at a time never falls silent long enough for the
// silence time-out: the request's deadline ends it, and the next server answers.
TEST_F(RadioBrowserClientPeer, ATricklingServerGivesWayToTheNext)
{
    // One byte every 200 ms keeps well within the 5-second silence limit, but only about 7 bytes
    // arrive before the deadline of 1.5 seconds. The stations start at 100 to differ from the
    // second server's.
    servers[0]->route("/json/stations/search", HttpFixture::Response("HTTP/1.1 200 OK")
                                                   .header("Content-Type", "application/json")
                                                   .writeInPieces(stations(100, 60), 1, 200ms));
    RadioBrowserNetworkClient::Options options;
    options.fallbackAddresses = {servers[0]->baseUrl(), servers[1]->baseUrl()};
    options.cacheFolder = QString();
    options.requestTimeout = 5s;
    options.requestDeadline = 1500ms;
    options.onLog = [](const QString &) {};
    RadioBrowserNetworkClient client(options);
    const auto page = search(client, RadioBrowser::Query {});
    ASSERT_TRUE(page);
    ASSERT_FALSE(page->stations.isEmpty());
    EXPECT_EQ(page->stations.first().id, QStringLiteral("rb:") + uuidOf(0)) << "the second server's page";
    EXPECT_EQ(servers[1]->requestCount(), 1);
    EXPECT_EQ(client.hosts().last(), servers[0]->baseUrl()) << "the trickling server is tried last";
    // Giving up must also end the transfer; otherwise the bytes would keep trickling in unseen.
    EXPECT_TRUE(servers[0]->waitForOpenConnections(0)) << "its connection is closed";
}

// An answer over the limit is dropped as it arrives and never decoded, even one that is a
// valid list, whether or not it says its length first.
TEST_F(RadioBrowserClientPeer, AnAnswerOverTheLimitIsNeverDecoded)
{
    // Takes the closing bracket off, adds as many spaces as the limit allows bytes, and closes the
    // list again. JSON permits the spaces, so the answer is valid and exceeds the limit by the
    // length of the list itself.
    QByteArray huge = stations(100, 60);
    huge.chop(1);
    huge += QByteArray(RadioBrowserNetworkClient::replyLimit, ' ') + "]";
    struct Case {
        const char *name;
        HttpFixture::Response answer;
    };
    // A stated length lets the client refuse early. Without one the body ends when the connection
    // closes, so the bytes have to be counted as they come.
    const Case cases[] = {
        {"with its length", HttpFixture::Response::ok(huge, "application/json")},
        {"without its length", HttpFixture::Response("HTTP/1.1 200 OK").header("Content-Type", "application/json").write(huge).close()},
    };
    for (const Case &c : cases) {
        servers[0]->route("/json/stations/search", c.answer);
        // The servers live through both cases, so the count must start anew. The client is new as
        // well, since the last one has already put the first server at the end.
        servers[1]->clearRequests();
        auto client = makeClient();
        const auto page = search(*client, RadioBrowser::Query {});
        ASSERT_TRUE(page) << c.name;
        ASSERT_FALSE(page->stations.isEmpty()) << c.name;
        EXPECT_EQ(page->stations.first().id, QStringLiteral("rb:") + uuidOf(0)) << c.name << ": the second server's page";
        EXPECT_EQ(servers[1]->requestCount(), 1) << c.name;
        EXPECT_EQ(client->hosts().last(), servers[0]->baseUrl()) << c.name;
    }
}

// Redirects obey the rule of server addresses: https, or plain http to loopback.
TEST_F(RadioBrowserClientPeer, RedirectsGoOnlyWhereAServerMay)
{
    struct Case {
        const char *name;
        QByteArray location;
        bool followed;
    };
    // The first two must be treated as a failure of the server, which sends the search on to the
    // second one. The third points to that same second server, but to another path.
    const Case cases[] = {
        {"plain http elsewhere", "http://directory.invalid/json/stations/search", false},
        {"a local file", "file:///etc/passwd", false},
        {"https on loopback", servers[1]->url(QStringLiteral("/moved/json/stations/search")).toEncoded(), true},
    };
    // Stations from 200 on are found only here, so the first id tells a followed redirect (200)
    // from a search passed on to the next server (0).
    servers[1]->route("/moved/json/stations/search", HttpFixture::Response::ok(stations(200, 60), "application/json"));
    for (const Case &c : cases) {
        servers[0]->route("/json/stations/search", HttpFixture::Response::redirect(c.location));
        servers[1]->clearRequests();
        auto client = makeClient();
        const auto page = search(*client, RadioBrowser::Query {});
        ASSERT_TRUE(page) << c.name;
        ASSERT_FALSE(page->stations.isEmpty()) << c.name;
        EXPECT_EQ(page->stations.first().id, QStringLiteral("rb:") + uuidOf(c.followed ? 200 : 0)) << c.name;
        // The second server gets exactly one request in every case, so the count cannot tell them
        // apart; the path below does.
        ASSERT_EQ(servers[1]->requestCount(), 1) << c.name;
        EXPECT_EQ(servers[1]->requests()[0].path().startsWith("/moved/"), c.followed) << c.name;
    }
}

// A country or tag list whose every entry fails to decode is a broken answer: the next server
// is asked, and when none does better nothing is kept to answer for a day.
TEST_F(RadioBrowserClientPeer, AListOfOnlyBrokenEntriesIsNotKept)
{
    // The first entry lacks its code and count, and the second has a text for its count, so
    // neither can be decoded.
    const QByteArray broken = R"([{"name":"Ukraine"},{"iso_3166_1":"PL","stationcount":"many"}])";
    servers[0]->route("/json/countries", HttpFixture::Response::ok(broken, "application/json"));
    auto client = makeClient();
    const auto fromSecond = countries(*client);
    ASSERT_TRUE(fromSecond);
    EXPECT_EQ(fromSecond->size(), 2) << "the second server's list";

    servers[1]->route("/json/countries", HttpFixture::Response::ok(broken, "application/json"));
    // The second server's good list was just stored and would answer for a day, so it is removed
    // to make the client ask again.
    QDir(m_cache.filePath(QStringLiteral("RadioBrowser"))).removeRecursively();
    EXPECT_FALSE(countries(*client)) << "no server gave a list";
    // Remembered so that the last check can tell a new request from an answer out of the store.
    const qsizetype asked = requestsTo(*servers[0], "/json/countries") + requestsTo(*servers[1], "/json/countries");
    servers[0]->route("/json/countries", HttpFixture::Response::ok(R"([{"name":"Chad","iso_3166_1":"TD","stationcount":3}])",
                                                                   "application/json"));
    const auto later = countries(*client);
    ASSERT_TRUE(later) << "asked again, not answered from a stored empty list";
    EXPECT_EQ(later->size(), 1);
    EXPECT_GT(requestsTo(*servers[0], "/json/countries") + requestsTo(*servers[1], "/json/countries"), asked);
}

// Cancels a search that the server has already received but not yet answered.
TEST_F(RadioBrowserClientPeer, ACancelledSearchIsNeverAnswered)
{
    // The delay of 300 ms leaves room to cancel between the request's arrival and the answer.
    servers[0]->route("/json/stations/search", HttpFixture::Response::ok(stations(0, 60), "application/json").delayHead(300ms));
    auto client = makeClient();
    bool answered = false;
    const auto ticket = client->search(RadioBrowser::Query {}, [&](const auto &) { answered = true; });
    ASSERT_TRUE(servers[0]->waitForRequests(1));
    client->cancel(ticket);
    // The condition never holds, so this simply runs events for 800 ms, well past the delayed
    // answer.
    PeerTools::waitFor([] { return false; }, 800);
    EXPECT_FALSE(answered);
    EXPECT_EQ(client->hosts().first(), servers[0]->baseUrl()) << "a cancelled request demotes nobody";
    EXPECT_EQ(servers[1]->requestCount(), 0);
}

TEST_F(RadioBrowserClientPeer, FindsTheServersThroughTheirSrvRecords)
{
    VELUMORA_SKIP_WITHOUT(DnsStandIn::programs());
    DnsStandIn dns;
    // The third record repeats the first server's host and port, so three records lead to only two
    // servers.
    const auto started = dns.start(serviceName, {{QStringLiteral("localhost"), servers[0]->port(), 10, 1},
                                                 {QStringLiteral("localhost"), servers[1]->port(), 20, 1},
                                                 {QStringLiteral("localhost"), servers[0]->port(), 30, 1}});
    ASSERT_TRUE(started) << started.error();

    RadioBrowserNetworkClient::Options options;
    options.serviceName = serviceName;
    options.nameserver = dns.address();
    options.fallbackAddresses = {QUrl(QStringLiteral("http://127.0.0.1:9"))}; // nothing listens there
    options.cacheFolder = QString();
    options.onLog = [](const QString &) {};
    RadioBrowserNetworkClient client(options);
    const auto page = search(client, RadioBrowser::Query {});
    ASSERT_TRUE(page);
    EXPECT_EQ(page->fetched, 60);
    EXPECT_TRUE(client.hasDiscovered());
    const QList<QUrl> hosts = client.hosts();
    // Two discovered servers and the fallback. The order of the first two is left open; only the
    // fallback's place is checked.
    ASSERT_EQ(hosts.size(), 3) << "a server listed twice is tried once";
    EXPECT_TRUE(hosts.contains(servers[0]->baseUrl()));
    EXPECT_TRUE(hosts.contains(servers[1]->baseUrl()));
    EXPECT_EQ(hosts.last(), QUrl(QStringLiteral("http://127.0.0.1:9"))) << "the fallback comes last";

    // One of them stops: the other answers, and no second lookup is made.
    dns.stop();
    // The name server is gone as well, so this search can succeed only with the addresses found
    // earlier.
    servers[0].reset();
    ASSERT_TRUE(search(client, RadioBrowser::Query {}.next()));
    // At least one, because this server may already have answered the first search.
    EXPECT_GE(servers[1]->requestCount(), 1);
}

TEST_F(RadioBrowserClientPeer, TheServerLookupHandsOverTheDiscoveredServersOnly)
{
    VELUMORA_SKIP_WITHOUT(DnsStandIn::programs());
    DnsStandIn dns;
    const auto started = dns.start(serviceName, {{QStringLiteral("localhost"), servers[0]->port(), 10, 1}});
    ASSERT_TRUE(started) << started.error();
    RadioBrowserNetworkClient client(discoveringOptions(dns.address()));
    EXPECT_EQ(client.serviceName(), serviceName);

    // The optional tells a callback that has not come yet from one that came with an empty list.
    std::optional<QList<QUrl>> found;
    client.lookUpServers([&](const QList<QUrl> &servers) { found = servers; });
    // Callers may rely on the answer coming later through the event loop, so they can finish their
    // own set-up first.
    EXPECT_FALSE(found) << "never inside the call";
    ASSERT_TRUE(PeerTools::waitFor([&] { return found.has_value(); }, 10000));
    EXPECT_EQ(*found, QList<QUrl> {servers[0]->baseUrl()}) << "without the fallback";
    EXPECT_TRUE(client.hasDiscovered());

    // Once found, the servers are handed over again without a lookup, and requests go to them.
    dns.stop();
    // Emptied so that the second answer can be told from the first. The name server has stopped,
    // so that answer has to come from memory.
    found.reset();
    client.lookUpServers([&](const QList<QUrl> &servers) { found = servers; });
    ASSERT_TRUE(PeerTools::waitFor([&] { return found.has_value(); }, 10000));
    EXPECT_EQ(*found, QList<QUrl> {servers[0]->baseUrl()});
    ASSERT_TRUE(search(client, RadioBrowser::Query {}));
    // The search goes to the discovered server and leaves the fallback alone.
    EXPECT_EQ(servers[0]->requestCount(), 1);
    EXPECT_EQ(servers[1]->requestCount(), 0);
}

TEST_F(RadioBrowserClientPeer, WithoutAServiceNameTheLookupFindsNone)
{
    auto client = makeClient();
    EXPECT_TRUE(client->serviceName().isEmpty());
    std::optional<QList<QUrl>> found;
    client->lookUpServers([&](const QList<QUrl> &servers) { found = servers; });
    // Holds here too, although there is nothing to look up.
    EXPECT_FALSE(found) << "never inside the call";
    ASSERT_TRUE(PeerTools::waitFor([&] { return found.has_value(); }, 10000));
    EXPECT_TRUE(found->isEmpty());
    // The base addresses stay in use for requests, but the lookup does not report them as found.
    EXPECT_EQ(client->hosts(), (QList<QUrl> {servers[0]->baseUrl(), servers[1]->baseUrl()}));
}

TEST_F(RadioBrowserClientPeer, WithoutSrvRecordsTheFallbackAnswers)
{
    VELUMORA_SKIP_WITHOUT(DnsStandIn::programs());
    DnsStandIn dns;
    // The name server runs but knows only another service, so this is a lookup without a result,
    // not one without a server.
    const auto started = dns.start(QStringLiteral("_other._tcp.directory.test"), {{QStringLiteral("localhost"), 1, 1, 1}});
    ASSERT_TRUE(started) << started.error();
    RadioBrowserNetworkClient client(discoveringOptions(dns.address()));
    ASSERT_TRUE(search(client, RadioBrowser::Query {}));
    EXPECT_EQ(client.hosts(), QList<QUrl> {servers[1]->baseUrl()});
}

// The program quitting while the server lookup waits for a name server that never answers.
// Run as a child by the next test.
TEST(RadioBrowserClientQuit, DISABLED_ChildQuitsWhileTheLookupWaits)
{
    // Static, so the waiting lambda below can read it without a capture and it outlives the test
    // body. Port 0 lets the system choose a free one.
    static QUdpSocket silent; // takes the question and never answers
    ASSERT_TRUE(silent.bind(QHostAddress::LocalHost, 0));
    RadioBrowserNetworkClient::Options options;
    options.serviceName = serviceName;
    options.nameserver = QHostAddress::LocalHost;
    options.nameserverPort = silent.localPort();
    // Longer than the parent test's 30-second waits, so a quick end cannot come from this
    // time-out.
    options.discoveryTimeout = 60s;
    options.cacheFolder = QString();
    options.onLog = [](const QString &) {};
    // Ends with the application object.
    auto *client = new RadioBrowserNetworkClient(options, QCoreApplication::instance());
    client->lookUpServers([](const QList<QUrl> &) {});
    // A datagram in the socket proves that the question was sent, so the lookup is truly waiting
    // when the test ends.
    ASSERT_TRUE(PeerTools::waitFor([] { return silent.hasPendingDatagrams(); }, 10000));
    // The parent test waits for this text. endl flushes it, as it could otherwise sit in the
    // pipe's buffer until the end.
    std::cout << "lookup under way" << std::endl;
}

// Starts the test above in a process of its own, because only a real quit shows whether the
// pending lookup holds the program up.
TEST(RadioBrowserClientQuit, QuittingDoesNotWaitForTheLookup)
{
    QProcess child;
    ChildTest::start(child, QStringLiteral("RadioBrowserClientQuit.DISABLED_ChildQuitsWhileTheLookupWaits"));
    ASSERT_TRUE(child.waitForStarted(10000));
    QByteArray output;
    QElapsedTimer clock;
    const bool underWay = PeerTools::waitFor([&] {
        // Each read takes what has come out of the pipe, so the pieces are gathered; the text may
        // arrive in two parts.
        output += child.readAll();
        return output.contains("lookup under way");
    }, 30000);
    // Started only once the lookup is under way, so the child's start-up does not count towards
    // the quitting time.
    clock.start();
    // It may have ended while its line was read.
    const bool ended = underWay && (child.state() == QProcess::NotRunning || child.waitForFinished(30000));
    const qint64 quitting = clock.elapsed();
    // Comes before the assertions, since a failed one leaves the test and would leave the child
    // running.
    if (!ended) {
        child.kill();
        child.waitForFinished();
    }
    output += child.readAll();
    ASSERT_TRUE(underWay) << output.toStdString();
    ASSERT_TRUE(ended) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // An exit code of 0 is not enough: a run whose filter matches no test ends with it too.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
    // A resolver's worker would hold the end for its own time-outs (10 s by default).
    EXPECT_LT(quitting, 1000 * PeerTools::sanitizerSlowdown) << output.toStdString();
}

TEST(RadioBrowserClientAddresses, PlainHttpOnlyForLoopback)
{
    // Loopback is recognised as an IPv4 address, by name and as an IPv6 address, with any port.
    for (const char *good : {"https://all.api.radio-browser.info", "http://127.0.0.1:8080", "http://localhost:1", "http://[::1]:2"})
        EXPECT_TRUE(RadioBrowserNetworkClient::acceptableAddress(QUrl(QLatin1String(good)))) << good;
    // Plain http fails even for a private network. Https fails without a host, and also when the
    // address carries a user name and password.
    for (const char *bad : {"http://all.api.radio-browser.info", "http://10.0.0.1", "ftp://127.0.0.1", "https://", "https://user:pw@host"})
        EXPECT_FALSE(RadioBrowserNetworkClient::acceptableAddress(QUrl(QLatin1String(bad)))) << bad;
}

} // namespace

// The model reports each play of a directory station once to the directory.
class RadioBrowserClickPeer : public PlaybackModelTest {};

// Plays a directory station through a real model and counts what reaches the server. A report
// belongs to a play, not to a call of play().
TEST_F(RadioBrowserClickPeer, APlayIsReportedOnce)
{
    VELUMORA_TRUST_TEST_CERTIFICATES();
    HttpFixture server(HttpFixture::Options {HttpFixture::Security::tls});
    ASSERT_TRUE(server.isListening()) << server.errorString().toStdString();
    server.setDefaultRoute(HttpFixture::Response::ok(R"({"ok":true,"url":"http://stream.example/a"})", "application/json"));
    QTemporaryDir cache;
    RadioBrowserNetworkClient::Options options;
    options.fallbackAddresses = {server.baseUrl()};
    options.cacheFolder = cache.path();
    options.onLog = [](const QString &) {};
    auto client = std::make_shared<RadioBrowserNetworkClient>(options);

    engine = std::make_shared<FadingEngine>();
    AppModel::Services s = services();
    s.directory = client;
    AppModel model(StationCatalog(), settings.suite(), engine, nullptr, s);
    const Station station = makeStation(QStringLiteral("rb:9617a958-0601-11e8-ae97-52543be04c81"), QStringLiteral("Каталог"));
    model.player()->play(station);
    model.player()->play(station); // already playing: the same play
    ASSERT_TRUE(server.waitForRequests(1));
    // Runs events for 300 ms, so that a second report has time to arrive before the count.
    PeerTools::waitFor([] { return false; }, 300);
    ASSERT_EQ(server.requestCount(), 1);
    EXPECT_EQ(server.requests()[0].target, QByteArray("/json/url/9617a958-0601-11e8-ae97-52543be04c81"));

    model.player()->togglePlayPause(); // pause
    model.player()->togglePlayPause(); // a new play
    // Resuming after a pause counts as a new play, which makes the second request.
    ASSERT_TRUE(server.waitForRequests(2));
    // The prefix says that the station comes from the directory, but the rest is no UUID. The
    // station may be played, while no report is sent.
    model.player()->play(makeStation(QStringLiteral("rb:not-a-uuid/../x"), QStringLiteral("Чужа")));
    PeerTools::waitFor([] { return false; }, 300);
    EXPECT_EQ(server.requestCount(), 2) << "an identifier that is no UUID is never sent";
}

// Covers three states of the settings: nothing set, a mixed list, and a list without a usable
// address.
TEST(RadioBrowserClientSettings, AddressesAndServiceNameComeFromTheSettings)
{
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("settings.json")));
    // Read before anything is stored, so this holds the built-in values the last check returns to.
    const auto standard = RadioBrowserNetworkClient::withSettings(defaults);
    EXPECT_EQ(standard.fallbackAddresses, QList<QUrl> {QUrl(QStringLiteral("https://all.api.radio-browser.info"))});
    EXPECT_EQ(standard.serviceName, QStringLiteral("_api._tcp.radio-browser.info"));

    defaults.set(QLatin1String(RadioBrowserNetworkClient::addressesKey),
                 QStringList {QStringLiteral("http://directory.example"), QStringLiteral("http://127.0.0.1:8080"), QStringLiteral("https://b.example")});
    defaults.set(QLatin1String(RadioBrowserNetworkClient::serviceKey), QStringLiteral("_api._tcp.directory.test"));
    const auto set = RadioBrowserNetworkClient::withSettings(defaults);
    // The first of the three addresses is left out and the other two keep their order, which is
    // the order of trial.
    EXPECT_EQ(set.fallbackAddresses, (QList<QUrl> {QUrl(QStringLiteral("http://127.0.0.1:8080")), QUrl(QStringLiteral("https://b.example"))}))
        << "plain http to another host is dropped";
    EXPECT_EQ(set.serviceName, QStringLiteral("_api._tcp.directory.test"));

    // Filtering leaves the list empty here. The standard address then takes its place, so the
    // client always has a server to try.
    defaults.set(QLatin1String(RadioBrowserNetworkClient::addressesKey), QStringList {QStringLiteral("http://directory.example")});
    EXPECT_EQ(RadioBrowserNetworkClient::withSettings(defaults).fallbackAddresses, standard.fallbackAddresses) << "nothing usable: the standard host";
}
