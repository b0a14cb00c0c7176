#include "Support/QtPrinters.h"
#include "Velumora/App/Diagnostics.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(Diagnostics, SecondsWordsAreDecimalNumbersOrTheDefault)
{
    struct Case {
        const char *word;
        double seconds;
    };
    const Case cases[] = {
        {"3", 3},       {"2.5", 2.5},   {"+4", 4},     {"-1", -1},   {".5", 0.5},  {"5.", 5},
        {"1e1", 10},    {"2E-1", 0.2},  {"abc", 5},    {"3s", 5},    {" 3", 5},    {"", 5},
        {"inf", 5},     {"nan", 5},     {"0x10", 5},   {"1,5", 5},   {"--probe-outputs", 5},
        {"1e", 5},      {".", 5},       {"+", 5},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Diagnostics::seconds({QString::fromLatin1(c.word)}, 0, 5), c.seconds) << c.word;
    EXPECT_EQ(Diagnostics::seconds({}, 0, 5), 5) << "a missing word gives the default";
}

TEST(Diagnostics, CountWordsAreWholeNumbersThatFitOrTheDefault)
{
    struct Case {
        const char *word;
        qint64 expected;
    };
    const Case cases[] = {{"12", 12}, {"+7", 7}, {"-3", -3}, {"0", 0}, {"9223372036854775807", 9223372036854775807},
                          {"9223372036854775808", 400}, {"1.0", 400}, {"1e3", 400}, {" 5", 400}, {"", 400}, {"x", 400}};
    for (const Case &c : cases)
        EXPECT_EQ(Diagnostics::count({QString::fromLatin1(c.word)}, 0, 400), c.expected) << c.word;
    EXPECT_EQ(Diagnostics::count({}, 0, 400), 400) << "no word";
}

TEST(Diagnostics, OptionsThatCannotRunArePassedOver)
{
    const QStringList cases[] = {
        {QStringLiteral("velumora")},
        {QStringLiteral("velumora"), QStringLiteral("--probe-stream")},
        {QStringLiteral("velumora"), QStringLiteral("--probe-stream"), QStringLiteral("not an address")},
        {QStringLiteral("velumora"), QStringLiteral("--probe-stream"), QString()},
        {QStringLiteral("velumora"), QStringLiteral("--probe-streams"), QStringLiteral("http://127.0.0.1:1/")},
        // Only the first occurrence counts, and its word is not an address.
        {QStringLiteral("velumora"), QStringLiteral("--probe-stream"), QStringLiteral("a b"),
         QStringLiteral("--probe-stream"), QStringLiteral("http://127.0.0.1:1/")},
    };
    for (const QStringList &arguments : cases) {
        QString printed;
        QTextStream out(&printed);
        EXPECT_FALSE(Diagnostics::run(arguments, out).has_value()) << arguments.join(QLatin1Char(' ')).toStdString();
        out.flush();
        EXPECT_TRUE(printed.isEmpty());
    }
}

TEST(Diagnostics, ReportOfOneStreamTest)
{
    struct Case {
        const char *name;
        StreamProbe::Result result;
        QString label;
        QStringList lines;
    };
    StreamProbe::Result playing;
    playing.url = QUrl(QStringLiteral("http://127.0.0.1:8000/live.mp3"));
    playing.answer = QStringLiteral("HTTP 200");
    playing.contentType = QStringLiteral("audio/mpeg");
    playing.bitrate = 128;
    playing.serverName = QStringLiteral("Test FM");
    playing.format = QStringLiteral("MP3, 44100 Hz, 2 ch");
    playing.decodedSeconds = 3.04;
    playing.titles = {QStringLiteral("A - One"), QStringLiteral("B - Two")};

    StreamProbe::Result throughPlaylist = playing;
    throughPlaylist.titles.clear();
    throughPlaylist.playlist = {QUrl(QStringLiteral("http://127.0.0.1:8000/b.m3u")), QUrl(QStringLiteral("http://x/y"))};

    StreamProbe::Result refused;
    refused.url = QUrl(QStringLiteral("http://127.0.0.1:1/"));
    refused.error = QStringLiteral("Connection refused");

    StreamProbe::Result errorAfterAudio = playing;
    errorAfterAudio.titles.clear();
    errorAfterAudio.error = QStringLiteral("closed by server");

    StreamProbe::Result downgraded = playing;
    downgraded.titles.clear();
    downgraded.notes = {QStringLiteral("Redirect from secure https://a/ to plain http://b/")};

    StreamProbe::Result withCredentials = playing;
    withCredentials.titles.clear();
    withCredentials.url = QUrl(QStringLiteral("http://listener:secret@127.0.0.1:8000/live.mp3"));
    withCredentials.playlist = {QUrl(QStringLiteral("https://me:pass@127.0.0.1:8000/b.m3u"))};
    withCredentials.notes = {QStringLiteral("Redirect from secure https://u:p@a/ to plain http://b/")};
    withCredentials.error = QStringLiteral("icy://who:pw@c.example/ closed");

    const Case cases[] = {
        {"user names and passwords of addresses are left out",
         withCredentials,
         QStringLiteral("http://listener:secret@127.0.0.1:8000/a.pls"),
         {QStringLiteral("FAIL http://127.0.0.1:8000/a.pls"),
          QStringLiteral("     playlist \u2192 https://127.0.0.1:8000/b.m3u"),
          QStringLiteral("     stream: http://127.0.0.1:8000/live.mp3"),
          QStringLiteral("     answer: HTTP 200, type: audio/mpeg, bitrate: 128, name: Test FM"),
          QStringLiteral("     format: MP3, 44100 Hz, 2 ch, decoded: 3.0 s"),
          QStringLiteral("     note: Redirect from secure https://a/ to plain http://b/"),
          QStringLiteral("     error: icy://c.example/ closed")}},
        {"a stream that plays",
         playing,
         QStringLiteral("http://127.0.0.1:8000/live.mp3"),
         {QStringLiteral("OK   http://127.0.0.1:8000/live.mp3"),
          QStringLiteral("     answer: HTTP 200, type: audio/mpeg, bitrate: 128, name: Test FM"),
          QStringLiteral("     format: MP3, 44100 Hz, 2 ch, decoded: 3.0 s"),
          QStringLiteral("     titles: A - One | B - Two")}},
        {"a stream reached through a playlist",
         throughPlaylist,
         QStringLiteral("http://127.0.0.1:8000/a.pls"),
         {QStringLiteral("OK   http://127.0.0.1:8000/a.pls"),
          QStringLiteral("     playlist \u2192 http://127.0.0.1:8000/b.m3u, http://x/y"),
          QStringLiteral("     stream: http://127.0.0.1:8000/live.mp3"),
          QStringLiteral("     answer: HTTP 200, type: audio/mpeg, bitrate: 128, name: Test FM"),
          QStringLiteral("     format: MP3, 44100 Hz, 2 ch, decoded: 3.0 s")}},
        {"a refused address",
         refused,
         QStringLiteral("http://127.0.0.1:1/"),
         {QStringLiteral("FAIL http://127.0.0.1:1/"),
          QStringLiteral("     answer: none, type: none, bitrate: ?, name: none"),
          QStringLiteral("     format: unknown, decoded: 0.0 s"), QStringLiteral("     error: Connection refused")}},
        {"audio and an error fail",
         errorAfterAudio,
         QStringLiteral("http://127.0.0.1:8000/live.mp3"),
         {QStringLiteral("FAIL http://127.0.0.1:8000/live.mp3"),
          QStringLiteral("     answer: HTTP 200, type: audio/mpeg, bitrate: 128, name: Test FM"),
          QStringLiteral("     format: MP3, 44100 Hz, 2 ch, decoded: 3.0 s"), QStringLiteral("     error: closed by server")}},
        {"a connection's note goes to the report, not to standard error",
         downgraded,
         QStringLiteral("http://127.0.0.1:8000/live.mp3"),
         {QStringLiteral("OK   http://127.0.0.1:8000/live.mp3"),
          QStringLiteral("     answer: HTTP 200, type: audio/mpeg, bitrate: 128, name: Test FM"),
          QStringLiteral("     format: MP3, 44100 Hz, 2 ch, decoded: 3.0 s"),
          QStringLiteral("     note: Redirect from secure https://a/ to plain http://b/")}},
    };
    for (const Case &c : cases) {
        QString printed;
        QTextStream out(&printed);
        Diagnostics::printProbe(c.result, c.label, out);
        out.flush();
        EXPECT_EQ(printed, c.lines.join(QLatin1Char('\n')) + QLatin1Char('\n')) << c.name;
    }
}

} // namespace
