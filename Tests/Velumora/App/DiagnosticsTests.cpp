#include "Support/QtPrinters.h"
#include "Velumora/App/SelfTests/Diagnostics.h"
#include "VelumoraCore/StationCatalog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace {

// What a number word read as: the value, or the refusal's text (the given start and the word).
template <typename T>
void expectWord(const Expected<T, QString> &read, const char *word, const std::optional<T> &expected, const QString &refusal)
{
    if (!expected) {
        ASSERT_FALSE(read.has_value()) << word;
        EXPECT_EQ(read.error(), refusal + QLatin1String(word));
        return;
    }
    ASSERT_TRUE(read.has_value()) << word;
    EXPECT_EQ(*read, *expected) << word;
}

TEST(Diagnostics, SecondsWordsAreDecimalNumbersHeldToADayOrTheDefault)
{
    struct Case {
        const char *word;
        std::optional<double> seconds; // none: refused
    };
    const Case cases[] = {
        {"3", 3},       {"2.5", 2.5},   {"+4", 4},     {"-1", 0},    {".5", 0.5},  {"5.", 5},
        {"1e1", 10},    {"2E-1", 0.2},  {"abc", 5},    {"3s", 5},    {" 3", 5},    {"", 5},
        {"0x10", 5},    {"1,5", 5},     {"--probe-outputs", 5},      {"1e", 5},    {".", 5},    {"+", 5},
        {"86400", 86400}, {"86401", 86400}, {"1e300", 86400}, {"-1e300", 0}, {"1e-400", 0},
        // Beyond a double, or no finite number at all.
        {"1e400", std::nullopt}, {"-1e400", std::nullopt}, {"inf", std::nullopt}, {"-Infinity", std::nullopt},
        {"nan", std::nullopt},   {"NaN", std::nullopt},
    };
    for (const Case &c : cases)
        expectWord(Diagnostics::seconds({QString::fromLatin1(c.word)}, 0, 5), c.word, c.seconds,
                   QStringLiteral("Not a number of seconds from 0 to 86400: "));
    expectWord(Diagnostics::seconds({}, 0, 5), "(a missing word gives the default)", std::optional<double>(5), QString());
}

TEST(Diagnostics, CountWordsAreWholeNumbersHeldToAMillionOrTheDefault)
{
    struct Case {
        const char *word;
        std::optional<qint64> expected; // none: refused
    };
    const Case cases[] = {{"12", 12},       {"+7", 7},         {"-3", 0},          {"0", 0},      {"1000000", 1000000},
                          {"1000001", 1000000}, {"9223372036854775807", 1000000}, {"-9223372036854775808", 0},
                          {"9223372036854775808", 400}, {"1.0", 400}, {"1e3", 400}, {" 5", 400}, {"", 400}, {"x", 400},
                          {"12abc", 400},
                          // No finite number at all, as for seconds.
                          {"1e400", std::nullopt}, {"-1e400", std::nullopt}, {"nan", std::nullopt}, {"+inf", std::nullopt},
                          {"Infinity", std::nullopt}};
    for (const Case &c : cases)
        expectWord(Diagnostics::count({QString::fromLatin1(c.word)}, 0, 400), c.word, c.expected,
                   QStringLiteral("Not a whole number from 0 to 1000000: "));
    expectWord(Diagnostics::count({}, 0, 400), "(no word)", std::optional<qint64>(400), QString());
}

TEST(Diagnostics, TheFirstCompleteOptionInTheTableWins)
{
    struct Case {
        QStringList arguments; // after the program's path
        std::optional<QString> option; // none: the program starts normally
        QStringList words = {};
    };
    const QString address = QStringLiteral("http://127.0.0.1:1/live.mp3");
    const Case cases[] = {
        {{}, std::nullopt},
        {{QStringLiteral("--probe-outputs"), QStringLiteral("--diagnose")}, QStringLiteral("--diagnose")},
        {{QStringLiteral("--diagnose"), QStringLiteral("--probe-stream"), address}, QStringLiteral("--diagnose")},
        // The engine option lacks its identifier and is passed over.
        {{QStringLiteral("--probe-switching"), QStringLiteral("--probe-engine")}, QStringLiteral("--probe-switching"), {QStringLiteral("400")}},
        // The next option is taken as the seconds, and is no number.
        {{QStringLiteral("--probe-catalog"), QStringLiteral("--probe-outputs")}, QStringLiteral("--probe-catalog"), {QStringLiteral("3")}},
        // Later occurrences are never looked at; the words' places are fixed.
        {{QStringLiteral("--probe-engine"), QStringLiteral("X"), QStringLiteral("--probe-engine"), QStringLiteral("Y"), QStringLiteral("30")},
         QStringLiteral("--probe-engine"), {QStringLiteral("X"), QStringLiteral("12")}},
        // Table order, not command-line order.
        {{QStringLiteral("--probe-switching"), QStringLiteral("9"), QStringLiteral("--probe-stream"), address, QStringLiteral("2.5")},
         QStringLiteral("--probe-stream"), {address, QStringLiteral("2.5")}},
        {{QStringLiteral("--probe-stream"), QStringLiteral("no address"), QStringLiteral("--probe-outputs")}, QStringLiteral("--probe-outputs")},
        {{QStringLiteral("--probe-stream")}, std::nullopt},
        {{QStringLiteral("--probe-search")}, std::nullopt},
        {{QStringLiteral("--probe-library")}, std::nullopt},
        {{QStringLiteral("--probe-library"), QStringLiteral("/tmp/x"), QStringLiteral("--probe-search"), QStringLiteral("rock")},
         QStringLiteral("--probe-search"), {QStringLiteral("rock")}},
        {{QStringLiteral("--probe-switching"), QStringLiteral("--probe-sleep-timer")}, QStringLiteral("--probe-sleep-timer")},
        {{QStringLiteral("--probe-library"), QStringLiteral("--probe-switching")}, QStringLiteral("--probe-switching"), {QStringLiteral("400")}},
        {{QStringLiteral("--probe-library"), QStringLiteral("folder")}, QStringLiteral("--probe-library"), {QStringLiteral("folder")}},
        {{QStringLiteral("--probe-recognition")}, std::nullopt},
        {{QStringLiteral("--probe-recognition"), QStringLiteral("st"), QStringLiteral("--probe-now-playing")}, QStringLiteral("--probe-now-playing")},
        {{QStringLiteral("--probe-sleep-timer"), QStringLiteral("--probe-recognition"), QStringLiteral("st")},
         QStringLiteral("--probe-recognition"), {QStringLiteral("st"), QStringLiteral("15")}},
        {{QStringLiteral("--probe-recognition"), QStringLiteral("st"), QStringLiteral("-inf")}, QStringLiteral("--probe-recognition"), {QStringLiteral("error")}},
        {{QStringLiteral("--probe-widget"), QStringLiteral("--probe-library"), QStringLiteral("f")}, QStringLiteral("--probe-widget")},
        // The live recording needs its identifier, seconds and folder; the split one its folder.
        {{QStringLiteral("--probe-record"), QStringLiteral("x"), QStringLiteral("5")}, std::nullopt},
        {{QStringLiteral("--probe-record"), QStringLiteral("st"), QStringLiteral("abc"), QStringLiteral("/f")}, QStringLiteral("--probe-record"),
         {QStringLiteral("st"), QStringLiteral("20"), QStringLiteral("/f"), QStringLiteral("original")}},
        {{QStringLiteral("--probe-record"), QStringLiteral("st"), QStringLiteral("7.5"), QStringLiteral("/f"), QStringLiteral("flac")},
         QStringLiteral("--probe-record"), {QStringLiteral("st"), QStringLiteral("7.5"), QStringLiteral("/f"), QStringLiteral("flac")}},
        {{QStringLiteral("--probe-record"), QStringLiteral("st"), QStringLiteral("1"), QStringLiteral("/f"), QStringLiteral("mp3")},
         QStringLiteral("--probe-record"), {QStringLiteral("st"), QStringLiteral("1"), QStringLiteral("/f"), QStringLiteral("original")}},
        {{QStringLiteral("--probe-record"), QStringLiteral("st"), QStringLiteral("1e400"), QStringLiteral("/f")}, QStringLiteral("--probe-record"),
         {QStringLiteral("error")}},
        {{QStringLiteral("--probe-record-split")}, std::nullopt},
        {{QStringLiteral("--probe-record-split"), QStringLiteral("/f"), QStringLiteral("alac")}, QStringLiteral("--probe-record-split"),
         {QStringLiteral("/f"), QStringLiteral("alac")}},
        {{QStringLiteral("--probe-record-split"), QStringLiteral("/f"), QStringLiteral("AAC")}, QStringLiteral("--probe-record-split"),
         {QStringLiteral("/f"), QStringLiteral("original")}},
        {{QStringLiteral("--probe-outputs"), QStringLiteral("--probe-record-split"), QStringLiteral("/f")}, QStringLiteral("--probe-record-split"),
         {QStringLiteral("/f"), QStringLiteral("original")}},
        {{QStringLiteral("--probe-record-split"), QStringLiteral("/f"), QStringLiteral("--probe-record"), QStringLiteral("a"), QStringLiteral("1"),
          QStringLiteral("/g")},
         QStringLiteral("--probe-record"), {QStringLiteral("a"), QStringLiteral("1"), QStringLiteral("/g"), QStringLiteral("original")}},
        {{QStringLiteral("--probe-record"), QStringLiteral("a"), QStringLiteral("1"), QStringLiteral("/g"), QStringLiteral("--probe-search"),
          QStringLiteral("q")},
         QStringLiteral("--probe-search"), {QStringLiteral("q")}},
        {{QStringLiteral("--probe-now-playing"), QStringLiteral("--probe-hotkeys")}, QStringLiteral("--probe-hotkeys")},
        {{QStringLiteral("--probe-hotkeys"), QStringLiteral("--probe-outputs")}, QStringLiteral("--probe-outputs")},
        {{QStringLiteral("--probe-hotkeys"), QStringLiteral("--probe-search")}, QStringLiteral("--probe-hotkeys")},
        // The artwork test needs both its words, which may look like options.
        {{QStringLiteral("--probe-artwork")}, std::nullopt},
        {{QStringLiteral("--probe-artwork"), QStringLiteral("Гурт")}, std::nullopt},
        {{QStringLiteral("--probe-artwork"), QStringLiteral("Гурт"), QStringLiteral("Пісня"), QStringLiteral("x")},
         QStringLiteral("--probe-artwork"), {QStringLiteral("Гурт"), QStringLiteral("Пісня")}},
        {{QStringLiteral("--probe-artwork"), QStringLiteral("Гурт"), QStringLiteral("--probe-sleep-timer")},
         QStringLiteral("--probe-artwork"), {QStringLiteral("Гурт"), QStringLiteral("--probe-sleep-timer")}},
        {{QStringLiteral("--probe-logos"), QStringLiteral("--probe-artwork"), QStringLiteral("a"), QStringLiteral("b")},
         QStringLiteral("--probe-artwork"), {QStringLiteral("a"), QStringLiteral("b")}},
        {{QStringLiteral("--probe-logos")}, QStringLiteral("--probe-logos"), {QStringLiteral("40")}},
        {{QStringLiteral("--probe-logos"), QStringLiteral("12abc")}, QStringLiteral("--probe-logos"), {QStringLiteral("40")}},
        {{QStringLiteral("--probe-logos"), QStringLiteral("0")}, QStringLiteral("--probe-logos"), {QStringLiteral("0")}},
        {{QStringLiteral("--probe-logos"), QStringLiteral("-3")}, QStringLiteral("--probe-logos"), {QStringLiteral("0")}},
        {{QStringLiteral("--probe-sleep-timer"), QStringLiteral("--probe-logos"), QStringLiteral("7")}, QStringLiteral("--probe-logos"), {QStringLiteral("7")}},
        // The directory test searches for the empty text without a word; it comes last.
        {{QStringLiteral("--probe-radio-browser")}, QStringLiteral("--probe-radio-browser"), {QString()}},
        {{QStringLiteral("--probe-radio-browser"), QStringLiteral("jazz fm")}, QStringLiteral("--probe-radio-browser"), {QStringLiteral("jazz fm")}},
        {{QStringLiteral("--probe-radio-browser"), QStringLiteral("x"), QStringLiteral("--probe-library"), QStringLiteral("f")},
         QStringLiteral("--probe-library"), {QStringLiteral("f")}},
        {{QStringLiteral("--probe-engines"), QStringLiteral("x")}, std::nullopt},
        // Numbers are held to their limits; one that is no finite number is refused by its test.
        {{QStringLiteral("--probe-engine"), QStringLiteral("x"), QStringLiteral("-4")}, QStringLiteral("--probe-engine"), {QStringLiteral("x"), QStringLiteral("0")}},
        {{QStringLiteral("--probe-catalog"), QStringLiteral("1e9")}, QStringLiteral("--probe-catalog"), {QStringLiteral("86400")}},
        {{QStringLiteral("--probe-catalog"), QStringLiteral("1e400")}, QStringLiteral("--probe-catalog"), {QStringLiteral("error")}},
        {{QStringLiteral("--probe-stream"), address, QStringLiteral("nan")}, QStringLiteral("--probe-stream"), {QStringLiteral("error")}},
        {{QStringLiteral("--probe-switching"), QStringLiteral("-5")}, QStringLiteral("--probe-switching"), {QStringLiteral("0")}},
        {{QStringLiteral("--probe-switching"), QStringLiteral("99999999999")}, QStringLiteral("--probe-switching"), {QStringLiteral("1000000")}},
        {{QStringLiteral("--probe-switching"), QStringLiteral("12abc")}, QStringLiteral("--probe-switching"), {QStringLiteral("400")}},
        {{QStringLiteral("--probe-switching"), QStringLiteral("1e400")}, QStringLiteral("--probe-switching"), {QStringLiteral("error")}},
        {{QStringLiteral("--probe-switching"), QStringLiteral("nan")}, QStringLiteral("--probe-switching"), {QStringLiteral("error")}},
        {{QStringLiteral("--probe-logos"), QStringLiteral("-inf")}, QStringLiteral("--probe-logos"), {QStringLiteral("error")}},
    };
    for (const Case &c : cases) {
        const QStringList arguments = QStringList{QStringLiteral("velumora")} + c.arguments;
        const std::optional<Diagnostics::Request> request = Diagnostics::requested(arguments);
        const std::string call = arguments.join(QLatin1Char(' ')).toStdString();
        ASSERT_EQ(request.has_value(), c.option.has_value()) << call;
        if (!request)
            continue;
        EXPECT_EQ(request->option, *c.option) << call;
        EXPECT_EQ(request->words, c.words) << call;
    }
}

TEST(Diagnostics, ANumberThatIsNotFiniteEndsItsTestWithAnError)
{
    QString printed;
    QTextStream out(&printed);
    EXPECT_EQ(Diagnostics::run({QStringLiteral("velumora"), QStringLiteral("--probe-catalog"), QStringLiteral("1e400")}, out), 1);
    EXPECT_EQ(Diagnostics::run({QStringLiteral("velumora"), QStringLiteral("--probe-switching"), QStringLiteral("nan")}, out), 1);
    EXPECT_EQ(printed, QStringLiteral("Not a number of seconds from 0 to 86400: 1e400\nNot a whole number from 0 to 1000000: nan\n"));
}

TEST(Diagnostics, TheDiagnosisNamesTheBuildTheProgramAndTheCatalog)
{
    QString printed;
    QTextStream out(&printed);
    EXPECT_EQ(Diagnostics::run({QStringLiteral("velumora"), QStringLiteral("--probe-outputs"), QStringLiteral("--diagnose")}, out), 0);
    const QStringList lines = printed.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 5) << printed.toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Velumora: "))) << lines[0].toStdString();
    EXPECT_EQ(lines[1], QStringLiteral("Bundle: org.velumora.Velumora"));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("Language: "))) << lines[2].toStdString();
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("Linux: "))) << lines[3].toStdString();
    const StationCatalog catalog = StationCatalog::load(QLatin1String(StationCatalog::resourcePath)).value_or(StationCatalog());
    EXPECT_GT(catalog.stations().size(), 0);
    EXPECT_EQ(lines[4], QStringLiteral("Catalog: %1 stations").arg(catalog.stations().size()));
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
