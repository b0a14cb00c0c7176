// A page of 60 results from the directory reaching the world search's result grid: from the reply
// body as it arrives (decoded record by record and converted into stations, as the directory
// client does) to the grid's list model holding its rows; the goal is at most 50 ms. Also the
// whole round over a loopback stand-in of the directory, the request included.

#include "Support/HttpFixture.h"
#include "Velumora/Model/Parts/WorldSearch.h"
#include "Velumora/System/RadioBrowserNetworkClient.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QCoreApplication &application()
{
    static int argc = 1;
    static char name[] = "WorldSearchBenchmark";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// 60 records as the directory writes them, with every field the conversion reads.
QByteArray pageBody(int salt)
{
    QJsonArray array;
    for (int n = 0; n < 60; ++n)
        array.append(QJsonObject {
            {QStringLiteral("stationuuid"), QStringLiteral("%1-0000-4000-8000-%2").arg(salt, 8, 16, QLatin1Char('0')).arg(n, 12, 10, QLatin1Char('0'))},
            {QStringLiteral("name"), QStringLiteral("  Радіо Станція %1 \n").arg(n)},
            {QStringLiteral("url"), QStringLiteral("http://stream.example/%1").arg(n)},
            {QStringLiteral("url_resolved"), QStringLiteral("https://cdn.example/%1.mp3").arg(n)},
            {QStringLiteral("homepage"), QStringLiteral("https://station.example/%1").arg(n)},
            {QStringLiteral("favicon"), QStringLiteral("https://station.example/%1.png").arg(n)},
            {QStringLiteral("tags"), QStringLiteral("Rock,rock,128kbps,indie rock,alternative,mp3,pop,90s,classic rock,oldies")},
            {QStringLiteral("countrycode"), QStringLiteral("ua")},
            {QStringLiteral("languagecodes"), QStringLiteral("uk,en")},
            {QStringLiteral("codec"), QStringLiteral("MP3")},
            {QStringLiteral("bitrate"), 128},
            {QStringLiteral("votes"), 1000 + n},
            {QStringLiteral("clickcount"), 500 - n},
        });
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

// Answers with the body it is handed, at once, as the network client answers when the reply is in.
class ArrivedDirectory final : public RadioBrowserClient {
public:
    Ticket search(const RadioBrowser::Query &, Done<Page> done) override
    {
        pending = std::move(done);
        return ++last;
    }
    void arrive(const QByteArray &body) { pending(RadioBrowserNetworkClient::decodePage(body)); }

    Done<Page> pending;
    Ticket last = 0;
};

void BM_PageReachesTheGrid(benchmark::State &state)
{
    application();
    auto directory = std::make_shared<ArrivedDirectory>();
    WorldSearch world(directory);
    world.start();
    int salt = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QByteArray body = pageBody(++salt); // a new list each time, so the grid is reset
        world.retry();
        state.ResumeTiming();
        directory->arrive(body);
        if (world.results()->rowCount() != 60)
            state.SkipWithError("the page did not reach the grid");
    }
    state.SetLabel("goal: 50 ms");
}
BENCHMARK(BM_PageReachesTheGrid)->Unit(benchmark::kMillisecond);

void BM_PageOverLoopback(benchmark::State &state)
{
    application();
    HttpFixture server;
    const QByteArray body = pageBody(1);
    server.route("/json/stations/search", HttpFixture::Response::ok(body, "application/json"));
    RadioBrowserNetworkClient::Options options;
    options.fallbackAddresses = {server.baseUrl()};
    options.cacheFolder = QString();
    options.onLog = [](const QString &) {};
    auto client = std::make_shared<RadioBrowserNetworkClient>(options);
    WorldSearch world(client);
    world.start();
    for (auto _ : state) {
        QEventLoop loop;
        QObject::connect(&world, &WorldSearch::phaseChanged, &loop, [&] {
            if (world.phase() != WorldSearch::Phase::Loading)
                loop.quit();
        });
        world.retry();
        loop.exec();
        if (world.results()->rowCount() != 60)
            state.SkipWithError("the page did not reach the grid");
    }
}
BENCHMARK(BM_PageOverLoopback)->Unit(benchmark::kMillisecond);

} // namespace
