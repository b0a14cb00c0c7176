// The station directory's self test, run as a script would run it, against a loopback stand-in
// of the directory named in the listener's settings (which stay as they were); and in this
// process against an HTTPS stand-in found through a stand-in DNS server's SRV records.

#include "ProgramRun.h"
#include "Support/DnsStandIn.h"
#include "Support/HttpFixture.h"
#include "Support/PeerTools.h"
#include "Support/QtPrinters.h"
#include "Support/TestCertificates.h"
#include "Velumora/App/SelfTests/CatalogProbe.h"
#include "Velumora/App/SelfTests/Diagnostics.h"
#include "Velumora/App/SelfTests/RadioBrowserProbe.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Spelled in lower case, while SetUp serves it in upper case. The click line and the click's path
// are compared with this spelling, so those checks also prove that the program lowers the case of
// the directory's identifiers.
const QString firstUuid = QStringLiteral("9617a958-0601-11e8-ae97-52543be04c81");

HttpFixture::Response json(const QByteArray &body)
{
    return HttpFixture::Response::ok(body, "application/json");
}

// Three records as the directory writes them; the last one's codec cannot be played.
QByteArray records(const QString &firstId, const QString &firstName)
{
    // The first record has a lower-case country code, expected back as UA, and four tags, of which
    // three are printed: blues is the one left out. The second has no country, codec, bitrate or
    // tags, so its line shows every placeholder. The third counts among the 3 records found but
    // not among the 2 playable, and gets no line of its own.
    const QJsonArray array{
        QJsonObject{{"stationuuid", firstId}, {"name", firstName}, {"url", "http://stream.example/jazz"},
                    {"countrycode", "ua"}, {"codec", "MP3"}, {"bitrate", 128}, {"tags", "jazz,smooth jazz,lounge,blues"}},
        QJsonObject{{"stationuuid", "00000000-0000-4000-8000-000000000002"}, {"name", "Без міток"}, {"url", "http://stream.example/2"}},
        QJsonObject{{"stationuuid", "00000000-0000-4000-8000-000000000003"}, {"name", "Недоступна"},
                    {"url", "http://stream.example/3"}, {"codec", "WMA"}},
    };
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

// A directory stand-in: the search, both lists and clicks.
void script(HttpFixture &directory, const QByteArray &searchAnswer)
{
    // A test may call this again on a fixture that is already scripted: the later route for a path
    // takes the place of the earlier one.
    directory.route("/json/stations/search", json(searchAnswer));
    directory.route("/json/countries", json(R"([{"name":"Ukraine","iso_3166_1":"UA","stationcount":900},)"
                                            R"({"name":"Poland","iso_3166_1":"PL","stationcount":400}])"));
    // Six tags, one more than the summary line names, so folk with the lowest count must be the
    // one missing from its top five.
    directory.route("/json/tags", json(R"([{"name":"pop","stationcount":90},{"name":"rock","stationcount":80},)"
                                       R"({"name":"jazz","stationcount":70},{"name":"news","stationcount":60},)"
                                       R"({"name":"talk","stationcount":50},{"name":"folk","stationcount":40}])"));
    // The click's path ends in the station's UUID, so it is matched by its prefix here instead of
    // by an exact route. Any other path gets a 404, so a request to a wrong address fails its step
    // instead of passing unnoticed.
    directory.setDefaultRoute([](const HttpFixture::Request &request) {
        if (!request.path().startsWith("/json/url/"))
            return HttpFixture::Response::notFound();
        return json(R"({"ok":true,"url":"http://stream.example/clicked"})");
    });
}

// Counts by path, without the query. The prefix "/json/" takes in the search, both lists and the
// click; "/json/url/" takes in clicks alone.
qsizetype requestsTo(const HttpFixture &server, const QByteArray &prefix)
{
    qsizetype count = 0;
    for (const HttpFixture::Request &request : server.requests())
        count += request.path().startsWith(prefix) ? 1 : 0;
    return count;
}

class RadioBrowserProbeTest : public testing::Test {
protected:
    void SetUp() override
    {
        // After a fatal failure in SetUp, GoogleTest does not run the test's body, so the tests
        // can take a valid home, a listening directory and written settings for granted.
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(directory.isListening()) << directory.errorString().toStdString();
        const auto prepared = PeerTools::homeEnvironment(QProcessEnvironment::systemEnvironment(), home.path());
        ASSERT_TRUE(prepared);
        environment = *prepared;
        // A catalog named in the environment the tests were started from would otherwise be passed
        // on to the program.
        environment.remove(QString::fromLatin1(CatalogProbe::catalogVariable));
        const QString config = QDir(environment.value(QStringLiteral("XDG_CONFIG_HOME"))).filePath(QStringLiteral("Velumora"));
        ASSERT_TRUE(QDir().mkpath(config));
        // leftAtHome() compares paths as text, so this one must be spelled as the walk from
        // home.path() spells it, or the settings file would be listed as left behind.
        settings.setFileName(QDir(config).filePath(QStringLiteral("settings.json")));
        // No SRV lookup: the system's resolver would ask outside the machine.
        writeSettings(R"({"radioBrowserService": "", "radioBrowserAddresses": [")" + directory.baseUrl().toEncoded() + R"("]})");
        script(directory, records(firstUuid.toUpper(), QStringLiteral("Джаз FM")));
    }

    // Truncates the file, so a test can replace the settings before a run, and keeps the bytes for
    // the later comparison. A failed assertion returns from this function only; a test that calls
    // it goes on.
    void writeSettings(const QByteArray &bytes)
    {
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
        settings.write(bytes);
        settings.close();
        settingsBytes = bytes;
    }
    // Reads through a QFile of its own, so it sees what is on disk now. A file that is gone or
    // unreadable gives empty bytes, which never equal the settings written, so the comparison
    // fails as it should.
    [[nodiscard]] QByteArray settingsNow()
    {
        QFile file(settings.fileName());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Every file in the listener's home but the settings written above.
    [[nodiscard]] QStringList leftAtHome() const
    {
        QStringList files;
        // Without the Hidden filter the walk would pass over dot files and everything under dot
        // folders, where programs commonly keep caches and state.
        QDirIterator walk(home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (walk.hasNext())
            if (const QString file = walk.next(); file != settings.fileName())
                files << QDir(home.path()).relativeFilePath(file);
        return files;
    }

    // With no words the option stands alone on the command line, which is the search without a
    // query.
    ProgramRun probe(const QStringList &words) const
    {
        return ProgramRun::velumora(QStringList{QStringLiteral("--probe-radio-browser")} + words, environment);
    }

    QTemporaryDir home;
    HttpFixture directory;
    QProcessEnvironment environment;
    QFile settings;
    QByteArray settingsBytes;
};

TEST_F(RadioBrowserProbeTest, SearchesListsAndClicksThroughTheDirectoryOfTheSettings)
{
    struct Case {
        QStringList words;
        QString query; // as printed
        std::optional<QByteArray> nameItem; // none: the search has no name item
    };
    const Case cases[] = {
        {{QStringLiteral("jazz fm")}, QStringLiteral("jazz fm"), QByteArray("name=jazz%20fm")},
        // Without a query the most clicked stations come.
        {{}, QString(), std::nullopt},
    };
    for (const Case &c : cases) {
        // The fixture gathers requests over all runs. Without this the second case would find
        // eight of them instead of four.
        directory.clearRequests();
        const ProgramRun run = probe(c.words);
        ASSERT_EQ(run.status, 0) << run.describe().toStdString();
        // The lines are the SRV result, the search, two stations, the lists, the click and the
        // verdict. The check is fatal because the ones below index into the list.
        ASSERT_EQ(run.lines.size(), 7) << run.describe().toStdString();
        EXPECT_EQ(run.lines[0], QStringLiteral("SRV (none): none"));
        // The time taken differs from run to run, so only its form is checked, with one decimal.
        // The query is escaped to be matched as plain text.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^Search \"%1\": 3 records, 2 playable, [0-9]+\\.[0-9] s$")
                                           .arg(QRegularExpression::escape(c.query)))
                        .match(run.lines[1])
                        .hasMatch())
            << run.lines[1].toStdString();
        EXPECT_EQ(run.lines[2], QStringLiteral("  Джаз FM · UA · MP3 128 · jazz, smooth jazz, lounge"));
        EXPECT_EQ(run.lines[3], QStringLiteral("  Без міток · — · ? ? · "));
        EXPECT_EQ(run.lines[4], QStringLiteral("Countries: 2, tags: 6 (top: pop, rock, jazz, news, talk)"));
        EXPECT_EQ(run.lines[5], QStringLiteral("Click ") + firstUuid + QStringLiteral(": http://stream.example/clicked"));
        EXPECT_EQ(run.lines[6], QStringLiteral("Radio Browser OK"));
        EXPECT_TRUE(run.errors.isEmpty()) << run.errors.toStdString();

        const QList<HttpFixture::Request> requests = directory.requests();
        // Search, countries, tags, click: the indexes below rely on this order and on there being
        // exactly four.
        ASSERT_EQ(requests.size(), 4) << "one request each, in order";
        EXPECT_EQ(requests[0].path(), QByteArray("/json/stations/search"));
        EXPECT_TRUE(requests[0].query().startsWith("hidebroken=true&order=clickcount&reverse=true&limit=20&offset=0"))
            << requests[0].query().toStdString();
        // Without a query the name item must be absent altogether; an empty "name=" would fail
        // here too.
        EXPECT_EQ(requests[0].query().contains("name="), c.nameItem.has_value()) << requests[0].query().toStdString();
        if (c.nameItem) {
            // The item must come last, with the space of "jazz fm" sent as %20 and not as a plus
            // sign.
            EXPECT_TRUE(requests[0].query().endsWith(*c.nameItem)) << requests[0].query().toStdString();
        }
        EXPECT_EQ(requests[1].target, QByteArray("/json/countries?hidebroken=true"));
        EXPECT_EQ(requests[2].target, QByteArray("/json/tags?order=stationcount&reverse=true&hidebroken=true&limit=80"));
        EXPECT_EQ(requests[3].target, QByteArray("/json/url/") + firstUuid.toLatin1());
    }
    EXPECT_EQ(settingsNow(), settingsBytes) << "the listener's settings are only read";
    EXPECT_EQ(leftAtHome(), QStringList()) << "the replies are kept nowhere of the listener's";
}

// The identifier holds path steps that would lead a click to another address. In the name, the
// escape character, the bell and the direction override go while the printable rest stays, which
// leaves "Evil]0;owned FM". The space after \x07 also ends that hex escape: an F directly behind
// it would be read as one more digit.
TEST_F(RadioBrowserProbeTest, AFirstStationWithoutAUuidIsNotClickedAndItsNameCannotCommandTheTerminal)
{
    // A directory's text reaches a terminal: its escape sequences must not.
    script(directory, records(QStringLiteral("not-a-uuid/../../stations"), QStringLiteral("Evil\x1b]0;owned\x07 FM\u202E")));
    const ProgramRun run = probe({QStringLiteral("x")});
    ASSERT_EQ(run.status, 0) << run.describe().toStdString();
    ASSERT_EQ(run.lines.size(), 7) << run.describe().toStdString();
    // The directory's controls and direction override are dropped where its records are read.
    EXPECT_EQ(run.lines[2], QStringLiteral("  Evil]0;owned FM · UA · MP3 128 · jazz, smooth jazz, lounge"));
    // Looks through the whole standard output, not just the station's line, since the name could
    // be printed elsewhere too.
    EXPECT_FALSE(run.lines.join(QString()).contains(QChar(0x1B))) << run.describe().toStdString();
    // The notice takes the place of the click line, so there are still seven lines and the run
    // still succeeds.
    EXPECT_EQ(run.lines[5], QStringLiteral("No click: the first station has no directory UUID"));
    EXPECT_EQ(run.lines[6], QStringLiteral("Radio Browser OK"));
    EXPECT_EQ(requestsTo(directory, "/json/url/"), 0) << "nothing that is no UUID goes into an address";
}

TEST_F(RadioBrowserProbeTest, AClickWithoutAnAnswerIsNoFailure)
{
    // Replaces the default route, the one that answers clicks. The search and both lists have
    // routes of their own and still answer, so only the last step goes without a reply.
    directory.setDefaultRoute(HttpFixture::Response::notFound());
    const ProgramRun run = probe({QStringLiteral("jazz")});
    ASSERT_EQ(run.status, 0) << run.describe().toStdString();
    ASSERT_EQ(run.lines.size(), 7) << run.describe().toStdString();
    EXPECT_EQ(run.lines[5], QStringLiteral("Click ") + firstUuid + QStringLiteral(": no answer"));
    EXPECT_EQ(run.lines[6], QStringLiteral("Radio Browser OK"));
}

TEST_F(RadioBrowserProbeTest, AStepTheDirectoryDoesNotAnswerFailsTheTest)
{
    struct Case {
        const char *name;
        std::function<void(HttpFixture &)> breakIt;
        QString failure;
        qsizetype linesBefore; // printed before the failure
    };
    // A stopped directory fails after the SRV line alone, hence 1. A broken list fails after the
    // SRV line, the search line and two stations, hence 4. The last case answers successfully and
    // with valid JSON, but with an object where a list belongs, which must count as no answer.
    const Case cases[] = {
        {"the directory stopped", [](HttpFixture &) {}, QStringLiteral("Radio Browser failed: Radio Browser is not responding to the search"), 1},
        {"no country list", [](HttpFixture &d) { d.route("/json/countries", HttpFixture::Response::notFound()); },
         QStringLiteral("Radio Browser failed: Radio Browser is not responding to the country list"), 4},
        {"a tag list that is none", [](HttpFixture &d) { d.route("/json/tags", json(R"({"error": "maintenance"})")); },
         QStringLiteral("Radio Browser failed: Radio Browser is not responding to the tag list"), 4},
    };
    for (const Case &c : cases) {
        // A new server for each case, so that one case's broken route does not carry over into the
        // next.
        HttpFixture broken;
        ASSERT_TRUE(broken.isListening());
        script(broken, records(firstUuid, QStringLiteral("Джаз FM")));
        // Must follow script(), whose good route it replaces. For the stopped directory it does
        // nothing: that case is made by the address chosen below.
        c.breakIt(broken);
        // Nothing listens at the stopped directory's address.
        const QByteArray address = std::string_view(c.name) == "the directory stopped"
            ? QByteArray("http://127.0.0.1:") + QByteArray::number(PeerTools::freeTcpPort())
            : broken.baseUrl().toEncoded();
        // Only this case's address is named, so the directory that SetUp scripted cannot answer in
        // its place.
        writeSettings(R"({"radioBrowserService": "", "radioBrowserAddresses": [")" + address + R"("]})");
        const ProgramRun run = probe({QStringLiteral("jazz")});
        EXPECT_EQ(run.status, 1) << c.name << '\n' << run.describe().toStdString();
        EXPECT_EQ(run.lines.size(), c.linesBefore + 1) << c.name << '\n' << run.describe().toStdString();
        // The size check above does not stop the test, so there may be no lines at all; value()
        // then gives an empty string where indexing would be out of range.
        EXPECT_EQ(run.lines.value(run.lines.size() - 1), c.failure) << c.name;
        EXPECT_FALSE(run.lines.contains(QStringLiteral("Radio Browser OK"))) << c.name;
    }
}

TEST_F(RadioBrowserProbeTest, WithoutRoomForTestSettingsNothingIsAsked)
{
    // Qt takes its temporary folder from TMPDIR on Unix. /proc exists, but no file can be created
    // in it, so the probe cannot set up its test settings.
    environment.insert(QStringLiteral("TMPDIR"), QStringLiteral("/proc"));
    const ProgramRun run = probe({QStringLiteral("jazz")});
    EXPECT_EQ(run.status, 1) << run.describe().toStdString();
    // The message is the whole output: the run ends before even the SRV line.
    EXPECT_EQ(run.lines, QStringList{QStringLiteral("cannot open test settings")});
    EXPECT_EQ(directory.requestCount(), 0);
}

// The servers come from the SRV records of the service named in the settings, asked of a stand-in
// DNS server; the listener's base address is tried only after them.
TEST(RadioBrowserProbeDiscovery, TheServersComeFromTheirSrvRecords)
{
    VELUMORA_SKIP_WITHOUT(DnsStandIn::programs());
    VELUMORA_TRUST_TEST_CERTIFICATES();
    HttpFixture server(HttpFixture::Options{HttpFixture::Security::tls});
    ASSERT_TRUE(server.isListening()) << server.errorString().toStdString();
    script(server, records(firstUuid, QStringLiteral("Джаз FM")));
    const QString service = QStringLiteral("_api._tcp.directory.test");
    DnsStandIn dns;
    const auto started = dns.start(service, {{QStringLiteral("localhost"), server.port(), 10, 1}});
    ASSERT_TRUE(started) << started.error();

    // This process's own settings folder, for this test case alone.
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // Has to be set before run(), which finds the settings file written below through it.
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());
    ASSERT_TRUE(QDir().mkpath(home.filePath(QStringLiteral("config/Velumora"))));
    QFile settings(home.filePath(QStringLiteral("config/Velumora/settings.json")));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    // The base address points at port 9, where this test has scripted nothing. A step that went
    // there would be missing from the count of four at the end.
    settings.write(R"({"radioBrowserService": ")" + service.toUtf8() + R"(", "radioBrowserAddresses": ["http://127.0.0.1:9"]})");
    settings.close();

    QString printed;
    QTextStream out(&printed);
    RadioBrowserProbe::Settings probeSettings;
    probeSettings.nameserver = dns.address();
    EXPECT_EQ(RadioBrowserProbe::run(QStringLiteral("jazz"), out, probeSettings), 0) << printed.toStdString();
    out.flush();
    const QStringList lines = printed.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first(), QStringLiteral("SRV %1: localhost:%2").arg(service).arg(server.port()));
    EXPECT_EQ(lines.last(), QStringLiteral("Radio Browser OK"));
    // The search, the countries, the tags and the click make four.
    EXPECT_EQ(requestsTo(server, "/json/"), 4) << "every step went to the discovered server";
}

} // namespace
