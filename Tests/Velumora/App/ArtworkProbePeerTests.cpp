// The track-details and logo self tests against loopback stand-ins: the program run as a script
// would run it, with the track service's address in the listener's settings (which stay as they
// were); and in this process, which trusts the test authority, for the pictures, which are only
// ever fetched over https.

#include "ProgramRun.h"
#include "Support/HttpFixture.h"
#include "Support/PeerTools.h"
#include "Support/QtPrinters.h"
#include "Support/TestCertificates.h"
#include "Velumora/App/SelfTests/CatalogProbe.h"
#include "Velumora/App/SelfTests/Diagnostics.h"
#include "Velumora/App/SelfTests/LogoProbe.h"
#include "Velumora/Model/LibraryStore.h"
#include "VelumoraCore/AppIdentity.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QColor>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

// The content type marks the body as JSON, as the track service would.
HttpFixture::Response json(const QByteArray &body)
{
    return HttpFixture::Response::ok(body, "application/json");
}

// A one-colour picture of exactly the given size, encoded in memory. The size is what the tests
// are after, since the probes report pixels.
QByteArray png(int width, int height, QColor color)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "PNG"));
    return bytes;
}

// The service's answer: one song, with the fields given.
QByteArray song(const QJsonObject &fields)
{
    // The artist and track are those the tests look up. A given field with the same key replaces
    // the fixed one, as insert overwrites.
    QJsonObject result{{"artistName", "Гурт"}, {"trackName", "Пісня"}};
    for (auto field = fields.begin(); field != fields.end(); ++field)
        result.insert(field.key(), field.value());
    return QJsonDocument(QJsonObject{{"resultCount", 1}, {"results", QJsonArray{result}}}).toJson(QJsonDocument::Compact);
}

// An https address on a port that was free when asked for. With nobody listening the connection is
// refused at once, which differs from a server that answers that a picture is missing.
QString refusedAddress(const QString &path)
{
    return QStringLiteral("https://127.0.0.1:%1%2").arg(PeerTools::freeTcpPort()).arg(path);
}

// A home of the listener's own: settings that name the track service, and an environment for the
// program, or for this process (a test case runs in a process of its own).
class ProbeHome {
public:
    ProbeHome()
    {
        EXPECT_TRUE(m_home.isValid());
        // The environment starts from the current one with its home folders moved into the
        // temporary folder. The catalog variable is removed, because a value inherited from the
        // shell would make the probes read some other catalog.
        environment = PeerTools::homeEnvironment(QProcessEnvironment::systemEnvironment(), m_home.path()).value_or(QProcessEnvironment());
        environment.remove(QString::fromLatin1(CatalogProbe::catalogVariable));
        const QString config = QDir(environment.value(QStringLiteral("XDG_CONFIG_HOME"))).filePath(QStringLiteral("Velumora"));
        EXPECT_TRUE(QDir().mkpath(config));
        m_settings = QDir(config).filePath(QStringLiteral("settings.json"));
    }

    // The written bytes are remembered for settingsUnchanged, so a test that changes the settings
    // midway compares with the latest text. The assertions end this function only, not the calling
    // test.
    void writeSettings(const QByteArray &bytes)
    {
        QFile file(m_settings);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        m_settingsBytes = bytes;
    }
    [[nodiscard]] bool settingsUnchanged() const
    {
        // The comparison is byte for byte: a file rewritten with the same values in another layout
        // counts as changed, and so does one that cannot be opened.
        QFile file(m_settings);
        return file.open(QIODevice::ReadOnly) && file.readAll() == m_settingsBytes;
    }
    // A catalog file the probes read in place of the built-in one.
    void useCatalog(const QJsonArray &stations)
    {
        // Opening for writing truncates, so a second call replaces the catalog of an earlier case.
        // The variable then points the probe at this file.
        QFile file(m_home.filePath(QStringLiteral("catalog.json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(QJsonObject{{"version", 1}, {"stations", stations}}).toJson());
        environment.insert(QString::fromLatin1(CatalogProbe::catalogVariable), file.fileName());
    }
    // The listener's library, as the program keeps it.
    void writeLibrary(const Library &library)
    {
        // The folder is named after the application below the data folder. A probe run in this
        // process must carry the same application name to find it.
        const QString folder = QDir(environment.value(QStringLiteral("XDG_DATA_HOME"))).filePath(QLatin1String(AppIdentity::name));
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile file(QDir(folder).filePath(QLatin1String(LibraryStore::libraryFile)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(library.toJson()).toJson());
    }
    // Every file of the home but the settings and the catalog.
    [[nodiscard]] QStringList left() const
    {
        // Hidden files are walked too, so a cache in a dot folder would be noticed. The library
        // file is not left out: a test that writes one compares with a list taken before the run.
        // Paths are relative to the home, whose own name differs on each run.
        QStringList files;
        QDirIterator walk(m_home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (walk.hasNext())
            if (const QString file = walk.next(); file != m_settings && !file.endsWith(QStringLiteral("/catalog.json")))
                files << QDir(m_home.path()).relativeFilePath(file);
        return files;
    }
    // This process takes the home's settings folder and catalog.
    void enterHere() const
    {
        // Variables that the home does not set keep the value they have in this process. The call
        // must come after useCatalog, or the catalog variable is not there to be copied.
        for (const char *name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "VELUMORA_PROBE_CATALOG"})
            if (environment.contains(QLatin1String(name)))
                qputenv(name, environment.value(QLatin1String(name)).toLocal8Bit());
    }

    // Open to the tests, which pass it to the program and may change single variables first.
    QProcessEnvironment environment;

private:
    QTemporaryDir m_home;
    QString m_settings;
    QByteArray m_settingsBytes;
};

// The probe run in this process through the command line's table: its status and lines.
std::pair<int, QStringList> runHere(const QStringList &arguments)
{
    // The list starts with a program name, as a command line does. If run gives no status the
    // result is -1, which matches neither 0 nor 1, so a test cannot take it for an outcome of the
    // probe. Empty lines are dropped from the output.
    QString printed;
    QTextStream out(&printed);
    const std::optional<int> status = Diagnostics::run(QStringList{QStringLiteral("velumora")} + arguments, out);
    out.flush();
    return {status.value_or(-1), printed.split(QLatin1Char('\n'), Qt::SkipEmptyParts)};
}

class ArtworkProbeTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(service.isListening()) << service.errorString().toStdString();
        home.writeSettings(R"({"trackLookupAddress": ")" + service.url(QStringLiteral("/search")).toEncoded() + R"("})");
    }

    [[nodiscard]] ProgramRun probe(const QString &artist, const QString &title) const
    {
        return ProgramRun::velumora({QStringLiteral("--probe-artwork"), artist, title}, home.environment);
    }

    HttpFixture service;
    ProbeHome home;
};

TEST_F(ArtworkProbeTest, TheTrackServiceOfTheSettingsAnswers)
{
    // One answer of the service with the lines and the exit status it must lead to. The name goes
    // into failure messages, since the cases share one loop.
    struct Case {
        const char *name;
        QByteArray answer;
        QStringList lines;
        int status;
    };
    // This is the address the probe is expected to try. The service hands out the 100x100 form of
    // it, so the report also shows that the size in the address was raised to 600x600.
    const QString refusedCover = refusedAddress(QStringLiteral("/a/600x600bb.jpg"));
    // The length is cut, not rounded: 215900 ms gives 215 s. The escape character becomes U+FFFD
    // while the harmless rest of its sequence, [2J, stays as text. The status tells two kinds of
    // missing cover apart: 0 where the service names none, 1 where one is named but its server
    // cannot be reached.
    const Case cases[] = {
        {"details without a cover",
         song({{"collectionName", "Альбом"}, {"trackTimeMillis", 215900}, {"trackViewUrl", "https://music.apple.com/ua/album/1?i=2"}}),
         {QStringLiteral("Album: Альбом, length 215 s"), QStringLiteral("Apple Music: https://music.apple.com/ua/album/1?i=2"),
          QStringLiteral("Cover: none")},
         0},
        {"a track the service does not know", R"({"resultCount": 0, "results": []})",
         {QStringLiteral("Album: -, length -"), QStringLiteral("Apple Music: -"), QStringLiteral("Cover: none")}, 0},
        // The service's text reaches a terminal: its control characters do not.
        {"a cover whose server does not answer",
         song({{"collectionName", "Аль\x1b[2Jбом"}, {"artworkUrl100", QString(refusedCover).replace("600x600", "100x100")}}),
         {QStringLiteral("Album: Аль\uFFFD[2Jбом, length -"), QStringLiteral("Apple Music: -"),
          QStringLiteral("Cover: none, no answer from ") + refusedCover},
         1},
        // A plain address is fetched over https, and the report names what was tried.
        {"a plain cover address",
         song({{"artworkUrl100", QString(refusedCover).replace("600x600", "100x100").replace("https:", "http:")}}),
         {QStringLiteral("Album: -, length -"), QStringLiteral("Apple Music: -"), QStringLiteral("Cover: none, no answer from ") + refusedCover},
         1},
    };
    for (const Case &c : cases) {
        service.route("/search", json(c.answer));
        // Cleared for each case so that the count below belongs to this run alone.
        service.clearRequests();
        const ProgramRun run = probe(QStringLiteral("Гурт"), QStringLiteral("Пісня"));
        EXPECT_EQ(run.status, c.status) << c.name << '\n' << run.describe().toStdString();
        EXPECT_EQ(run.lines, c.lines) << c.name << '\n' << run.describe().toStdString();
        // The artist and title are the same in each case, so an answer kept from an earlier run
        // would leave this count at 0. The check is an assertion because the next line reads the
        // first request.
        ASSERT_EQ(service.requestCount(), 1) << c.name << ": nothing was answered from a table of an earlier run";
        // The query is decoded before comparing: artist and title travel as one term, joined by a
        // space.
        const QUrlQuery query(QString::fromUtf8(service.requests()[0].query()));
        EXPECT_EQ(query.queryItemValue(QStringLiteral("term"), QUrl::FullyDecoded), QStringLiteral("Гурт Пісня")) << c.name;
    }
    EXPECT_TRUE(home.settingsUnchanged()) << "the listener's settings are only read";
    EXPECT_EQ(home.left(), QStringList()) << "the lookup table and the pictures are kept nowhere of the listener's";
}

TEST_F(ArtworkProbeTest, WithTheTrackServiceStoppedTheLookupFails)
{
    // Two ways to get no answer: a refused connection, and a server that replies with an error
    // status. The listener is told the same in both, and the status is 1.
    const struct {
        const char *name;
        QByteArray settings;
    } cases[] = {
        {"nothing listens", R"({"trackLookupAddress": "http://127.0.0.1:)" + QByteArray::number(PeerTools::freeTcpPort()) + R"(/search"})"},
        {"an error page", R"({"trackLookupAddress": ")" + service.url(QStringLiteral("/down")).toEncoded() + R"("})"},
    };
    // The zero length ends the reply at its header, so the client has no body to wait for.
    service.route("/down", HttpFixture::Response(QByteArrayLiteral("HTTP/1.1 503 Service Unavailable"))
                               .header("Content-Length", "0").header("Connection", "close"));
    for (const auto &c : cases) {
        // Replaces the working address from SetUp; the program reads its settings afresh at each
        // start.
        home.writeSettings(c.settings);
        const ProgramRun run = probe(QStringLiteral("Гурт"), QStringLiteral("Пісня"));
        EXPECT_EQ(run.status, 1) << c.name << '\n' << run.describe().toStdString();
        EXPECT_EQ(run.lines, QStringList{QStringLiteral("Lookup failed: the track service did not answer")}) << c.name;
    }
}

TEST_F(ArtworkProbeTest, WithoutRoomForTestSettingsNothingIsAsked)
{
    // Temporary files follow TMPDIR, and nothing can be created below /proc, not even by root. The
    // probe has to stop there: the request count of 0 shows that it did not go on to the lookup
    // without its own settings.
    home.environment.insert(QStringLiteral("TMPDIR"), QStringLiteral("/proc"));
    const ProgramRun run = probe(QStringLiteral("Гурт"), QStringLiteral("Пісня"));
    EXPECT_EQ(run.status, 1) << run.describe().toStdString();
    EXPECT_EQ(run.lines, QStringList{QStringLiteral("cannot open test settings")});
    EXPECT_EQ(service.requestCount(), 0);
}

TEST_F(ArtworkProbeTest, TheCoverIsFetchedOverHttps)
{
    VELUMORA_TRUST_TEST_CERTIFICATES();
    HttpFixture pictures(HttpFixture::Options{HttpFixture::Security::tls});
    ASSERT_TRUE(pictures.isListening()) << pictures.errorString().toStdString();
    // Only the 600x600 path is routed while the service names the 100x100 one, so a cover can
    // arrive only if the address was rewritten.
    pictures.route("/a/600x600bb.png", HttpFixture::Response::ok(png(600, 600, QColor(200, 40, 40)), "image/png"));
    struct Case {
        QString artwork;
        QString cover;
    };
    // The 600 px picture comes out at 512 px. The second path has no route, yet its server does
    // answer, so the status stays 0, unlike the refused connection in the earlier test.
    const Case cases[] = {
        // Drawn no larger than a view shows it.
        {pictures.url(QStringLiteral("/a/100x100bb.png")).toString(), QStringLiteral("Cover: 512 px")},
        // Not there: an answer, not a failure.
        {pictures.url(QStringLiteral("/gone/100x100bb.png")).toString(), QStringLiteral("Cover: none")},
    };
    // Must come before runHere, which has no environment argument and reads the variables of this
    // process.
    home.enterHere();
    for (const Case &c : cases) {
        service.route("/search", json(song({{"artworkUrl100", c.artwork}})));
        const auto [status, lines] = runHere({QStringLiteral("--probe-artwork"), QStringLiteral("Гурт"), QStringLiteral("Пісня")});
        EXPECT_EQ(status, 0) << lines.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(lines, (QStringList{QStringLiteral("Album: -, length -"), QStringLiteral("Apple Music: -"), c.cover}));
    }
    EXPECT_EQ(home.left(), QStringList());
}

// Logos of a test catalog, from an HTTPS stand-in.
class LogoProbeTest : public testing::Test {
protected:
    // A catalog entry with the least the tests need. Without a logo the key is left out
    // altogether, not written as an empty string.
    static QJsonObject station(const QString &id, const QString &name, const std::optional<QString> &logo)
    {
        QJsonObject object{{"id", id}, {"name", name}, {"streams", QJsonArray{QStringLiteral("http://stream.example/") + id}}};
        if (logo)
            object.insert("logo", *logo);
        return object;
    }

    ProbeHome home;
};

TEST_F(LogoProbeTest, TheFirstLogosOfTheCatalogAreLoadedAndMeasured)
{
    VELUMORA_TRUST_TEST_CERTIFICATES();
    HttpFixture logos(HttpFixture::Options{HttpFixture::Security::tls});
    ASSERT_TRUE(logos.isListening()) << logos.errorString().toStdString();
    // Three shapes for three outcomes: 200x200 fills its square, 300x120 is shown but does not
    // fill, and 40x40 is refused as too small.
    logos.route("/square.png", HttpFixture::Response::ok(png(200, 200, QColor(10, 90, 160)), "image/png"));
    logos.route("/wide.png", HttpFixture::Response::ok(png(300, 120, QColor(10, 90, 160)), "image/png"));
    logos.route("/small.png", HttpFixture::Response::ok(png(40, 40, QColor(10, 90, 160)), "image/png"));
    const QString missing = logos.url(QStringLiteral("/missing.png")).toString();
    // The count of 4 applies to stations that name a logo: b is passed over, so a, c, d and e are
    // loaded and f is left. The address of f differs from that of a by its query, so a request for
    // it would not be hidden by the picture already loaded.
    home.useCatalog({station(QStringLiteral("a"), QStringLiteral("Квадрат"), logos.url(QStringLiteral("/square.png")).toString()),
                     station(QStringLiteral("b"), QStringLiteral("No logo"), std::nullopt),
                     station(QStringLiteral("c"), QStringLiteral("Wide"), logos.url(QStringLiteral("/wide.png")).toString()),
                     station(QStringLiteral("d"), QStringLiteral("Missing"), missing),
                     station(QStringLiteral("e"), QStringLiteral("Too small"), logos.url(QStringLiteral("/small.png")).toString()),
                     station(QStringLiteral("f"), QStringLiteral("Beyond the count"), logos.url(QStringLiteral("/square.png?f")).toString())});
    home.enterHere();
    // The status is 0 although two logos fail: here some that show are enough.
    const auto [status, lines] = runHere({QStringLiteral("--probe-logos"), QStringLiteral("4")});
    EXPECT_EQ(status, 0) << lines.join(QLatin1Char('\n')).toStdString();
    // The measure is the shorter side, so 300x120 reads 120 px. A logo that fails is listed with
    // its address, whether it is missing or too small, and a station without one has no line at
    // all.
    EXPECT_EQ(lines, (QStringList{QStringLiteral("OK   Квадрат: 200 px, fills"), QStringLiteral("OK   Wide: 120 px"),
                                  QStringLiteral("--   Missing: ") + missing,
                                  QStringLiteral("--   Too small: ") + logos.url(QStringLiteral("/small.png")).toString(),
                                  QStringLiteral("2 of 4 logos show (1 fill their square)")}));
    EXPECT_EQ(logos.requestCount(), 4) << "one request per logo, none beyond the count";
    EXPECT_EQ(home.left(), QStringList()) << "the pictures are kept nowhere of the listener's";
}

TEST_F(LogoProbeTest, TheLibrarysStationsLogosAreLoadedAfterTheCatalogs)
{
    VELUMORA_TRUST_TEST_CERTIFICATES();
    HttpFixture logos(HttpFixture::Options{HttpFixture::Security::tls});
    ASSERT_TRUE(logos.isListening()) << logos.errorString().toStdString();
    logos.route("/square.png", HttpFixture::Response::ok(png(200, 200, QColor(10, 90, 160)), "image/png"));
    logos.route("/wide.png", HttpFixture::Response::ok(png(300, 120, QColor(10, 90, 160)), "image/png"));
    // As the shipped catalog: no station names a logo.
    home.useCatalog({station(QStringLiteral("a"), QStringLiteral("Catalog"), std::nullopt)});
    Library library;
    // The library keeps the same station form as the catalog, so the helper's JSON can be used for
    // both. The result is dereferenced unchecked, which holds because the helper fills in the id,
    // name and streams.
    const auto record = [](const QString &id, const QString &name, const std::optional<QString> &logo) {
        return *Station::fromJson(station(id, name, logo));
    };
    // The catalog station is added by its id alone; the others are not in the catalog and bring
    // their record with them.
    library.add(QStringLiteral("a"));
    library.add(QStringLiteral("dir-1"), std::nullopt, std::nullopt, record(QStringLiteral("dir-1"), QStringLiteral("Directory"), logos.url(QStringLiteral("/square.png")).toString()));
    library.add(QStringLiteral("own:1"), std::nullopt, std::nullopt, record(QStringLiteral("own:1"), QStringLiteral("Own"), std::nullopt));
    library.add(QStringLiteral("own:2"), std::nullopt, std::nullopt, record(QStringLiteral("own:2"), QStringLiteral("Own wide"), logos.url(QStringLiteral("/wide.png")).toString()));
    home.writeLibrary(library);
    // Taken before the run, as the library file itself is among the files counted.
    const QStringList written = home.left();
    home.enterHere();
    // The test program has a name of its own; this one matches the folder that writeLibrary used.
    QCoreApplication::setApplicationName(QLatin1String(AppIdentity::name));
    const auto [status, lines] = runHere({QStringLiteral("--probe-logos")});
    EXPECT_EQ(status, 0) << lines.join(QLatin1Char('\n')).toStdString();
    // Stations without a logo, one in the catalog and one in the library, are neither listed nor
    // counted. Without a number on the command line both remaining logos are loaded.
    EXPECT_EQ(lines, (QStringList{QStringLiteral("OK   Directory: 200 px, fills"), QStringLiteral("OK   Own wide: 120 px"),
                                  QStringLiteral("2 of 2 logos show (1 fill their square)")}));
    EXPECT_EQ(home.left(), written) << "the library is only read, the pictures kept nowhere of the listener's";
}

TEST_F(LogoProbeTest, WithNoStationNamingALogoTheTestSaysSoAndFails)
{
    // No picture is fetched, so the trust set up in the other tests is not needed and the program
    // can run as a process of its own. The summary is printed even when there is nothing to load.
    home.useCatalog({station(QStringLiteral("a"), QStringLiteral("Catalog"), std::nullopt)});
    const ProgramRun run = ProgramRun::velumora({QStringLiteral("--probe-logos")}, home.environment);
    EXPECT_EQ(run.status, 1) << run.describe().toStdString();
    EXPECT_EQ(run.lines, (QStringList{QStringLiteral("No station of the catalog or the library names a logo"),
                                      QStringLiteral("0 of 0 logos show (0 fill their square)")}));
}

TEST_F(LogoProbeTest, WithTheLogoServerStoppedNoLogoShowsAndTheTestFails)
{
    // The words follow the option on the command line, and the summary is the last line expected.
    struct Case {
        QStringList words;
        QStringList stations; // logo addresses
        QString summary;
    };
    // Each address gets a port of its own with nobody listening, so both logos fail without any
    // server to stop.
    const QString first = refusedAddress(QStringLiteral("/a.png"));
    const QString second = refusedAddress(QStringLiteral("/b.png"));
    const Case cases[] = {
        {{}, {first, second}, QStringLiteral("0 of 2 logos show (0 fill their square)")},
        // Nothing asked for proves nothing either.
        {{QStringLiteral("0")}, {first}, QStringLiteral("0 of 0 logos show (0 fill their square)")},
    };
    for (const Case &c : cases) {
        QJsonArray stations;
        // The number comes from the array's size before the entry is added, so ids and names count
        // from 0: s0 with Station 0, then s1 with Station 1.
        for (const QString &logo : c.stations)
            stations.append(station(QStringLiteral("s%1").arg(stations.size()), QStringLiteral("Station %1").arg(stations.size()), logo));
        // Overwrites the catalog of the previous case; the next run of the program reads it anew.
        home.useCatalog(stations);
        const ProgramRun run = ProgramRun::velumora(QStringList{QStringLiteral("--probe-logos")} + c.words, home.environment);
        EXPECT_EQ(run.status, 1) << run.describe().toStdString();
        QStringList expected;
        // A failure line is expected per station when no count is given. With the count 0 no logo
        // is tried, so the loop is skipped and only the summary remains.
        for (qsizetype k = 0; k < c.stations.size() && c.words.isEmpty(); ++k)
            expected << QStringLiteral("--   Station %1: %2").arg(k).arg(c.stations[k]);
        expected << c.summary;
        EXPECT_EQ(run.lines, expected) << run.describe().toStdString();
    }
    // Failed downloads must leave nothing behind either, over both runs.
    EXPECT_EQ(home.left(), QStringList());
}

} // namespace
