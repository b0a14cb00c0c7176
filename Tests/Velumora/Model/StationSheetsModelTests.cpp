// The rules behind the open-URL sheet and the station editor: which typed text is an address,
// the temporary station it plays as, the name a check may put in, and the pickers' lists.

#include "Support/QtPrinters.h"
#include "Velumora/Model/Genre.h"
#include "Velumora/Model/ViewModels/OpenURLSheetModel.h"
#include "Velumora/Model/ViewModels/StationEditorChoices.h"
#include "Velumora/Model/ViewModels/StationEditorModel.h"

#include <gtest/gtest.h>

namespace {

TEST(OpenURLSheetTest, WhichTextIsAnAddress)
{
    const struct {
        const char *text;
        std::optional<QString> address;
    } cases[] = {
        {"radio.example/go?to=http://x.example", std::nullopt}, // "://" anywhere: no scheme is put in front
        {"  https://radio.example/live.mp3 \n", QStringLiteral("https://radio.example/live.mp3")},
        {"radio.example:8000/live", QStringLiteral("http://radio.example:8000/live")},
        {"icy://radio.example/live", QStringLiteral("icy://radio.example/live")},
        {"x://radio.example/live", std::nullopt},
        {"localhost:8000/live", std::nullopt},
        {"ftp://files.example/live.mp3", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"http://radio example/live", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<QUrl> url = OpenURLSheetModel::address(QString::fromUtf8(c.text));
        EXPECT_EQ(url ? std::optional<QString>(url->toString()) : std::nullopt, c.address);
    }
}

TEST(OpenURLSheetTest, TheTemporaryStation)
{
    // The host's capitals, the default port and the closing slash must be gone from the
    // identifier, or one stream typed in several ways would become several stations. The stream
    // itself keeps the URL as it was given.
    const QUrl url(QStringLiteral("http://Radio.Example:80/live/"));
    const Station station = OpenURLSheetModel::temporaryStation(url);
    EXPECT_EQ(station.id, QStringLiteral("url:radio.example/live"));
    EXPECT_EQ(station.name, QStringLiteral("radio.example"));
    EXPECT_EQ(station.streams, QList<QUrl> {url});
    EXPECT_TRUE(station.tags.isEmpty());
    // An address alone tells none of these, so a temporary station leaves them unset.
    EXPECT_FALSE(station.homepage || station.countryCode || station.codec || station.bitrate || station.featured);
    EXPECT_EQ(OpenURLSheetModel::temporaryStation(QUrl(QStringLiteral("https://radio.example/live"))).id, station.id)
        << "the same stream by another scheme is the same station";

    // A paid stream's key rides in the query; the identifier goes into the history, the
    // recordings and the widget's files, so it carries a digest in its place.
    const QUrl paid(QStringLiteral("http://radio.example/live.mp3?listen_key=SECRET"));
    const Station temporary = OpenURLSheetModel::temporaryStation(paid);
    EXPECT_TRUE(temporary.id.startsWith(QStringLiteral("url:radio.example/live.mp3#"))) << temporary.id.toStdString();
    EXPECT_FALSE(temporary.id.contains(QStringLiteral("SECRET"))) << temporary.id.toStdString();
    EXPECT_EQ(temporary.streams, QList<QUrl> {paid}) << "it still plays with its key";
    // Asking twice must give one identifier: a digest with something random in each call would
    // turn a replay of the same address into a new station.
    EXPECT_EQ(OpenURLSheetModel::temporaryStation(paid).id, temporary.id);
}

TEST(StationEditorTest, TheNameACheckPutsIn)
{
    const QString host = QStringLiteral("radio.example");
    // Here found is the name a check reported and adopted the name to put into the draft, with
    // none meaning that the draft's name stays.
    const struct {
        const char *name;
        QString draftName;
        QStringList streams;
        std::optional<QString> found;
        std::optional<QString> adopted;
    } cases[] = {
        {"an empty name takes it", QString(), {QStringLiteral("http://radio.example/live")}, QStringLiteral("Test FM"), QStringLiteral("Test FM")},
        {"the host is replaced", host, {QStringLiteral("http://radio.example/live")}, QStringLiteral("Test FM"), QStringLiteral("Test FM")},
        {"a typed name stays", QStringLiteral("Моє радіо"), {QStringLiteral("http://radio.example/live")}, QStringLiteral("Test FM"), std::nullopt},
        {"blanks are not empty", QStringLiteral(" "), {QStringLiteral("http://radio.example/live")}, QStringLiteral("Test FM"), std::nullopt},
        {"the host in other case stays", QStringLiteral("Radio.Example"), {QStringLiteral("http://radio.example/live")}, QStringLiteral("Test FM"), std::nullopt},
        {"the host of the first usable line", host, {QStringLiteral("ftp://x.example/a"), QStringLiteral("http://radio.example/b")}, QStringLiteral("FM"), QStringLiteral("FM")},
        {"no usable line", host, {QStringLiteral("ftp://radio.example/a")}, QStringLiteral("FM"), std::nullopt},
        {"no name found", QString(), {QStringLiteral("http://radio.example/live")}, std::nullopt, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        StationDraft draft;
        draft.name = c.draftName;
        draft.streams = c.streams;
        // A name gives way when it is empty or exactly the host of the first usable stream. In the
        // sixth row the ftp line is passed over and the host of the http line equals the name, so
        // FM goes in. In the seventh no usable line is left to compare with, and the name stays.
        EXPECT_EQ(StationEditorModel::adoptedName(draft, c.found), c.adopted);
    }
}

TEST(StationEditorTest, TheCountryAndGenreLists)
{
    for (const char *language : {"uk_UA", "en_US"}) {
        SCOPED_TRACE(language);
        const QLocale locale(QString::fromLatin1(language));
        const auto countries = StationEditorChoices::countries(locale);
        EXPECT_GT(countries.size(), 240);
        QStringList codes;
        for (const auto &[code, name] : countries) {
            EXPECT_EQ(code.size(), 2);
            EXPECT_NE(name, code);
            codes.append(code);
        }
        EXPECT_TRUE(codes.contains(QStringLiteral("UA")));
        EXPECT_FALSE(codes.contains(QStringLiteral("001"))) << "no world or continents";
        const QStringList tags = StationEditorChoices::genres(locale);
        EXPECT_EQ(tags.size(), 45);
        // Both lists are sorted before they are compared, so only membership counts: a missing,
        // extra or repeated tag fails, whatever order the picker shows.
        QStringList sorted = Genre::tags();
        sorted.sort();
        QStringList shown = tags;
        shown.sort();
        EXPECT_EQ(shown, sorted) << "every tag once";
    }
    // The Ukrainian list is looked at again for its names and order. Sorted by code, AT would come
    // before AU; by name Австралія comes first, since the two words part at the sixth letter, а
    // against і.
    const auto uk = StationEditorChoices::countries(QLocale(QStringLiteral("uk_UA")));
    auto ukraine = std::find_if(uk.begin(), uk.end(), [](const auto &entry) { return entry.first == QStringLiteral("UA"); });
    ASSERT_NE(ukraine, uk.end());
    EXPECT_EQ(ukraine->second, QStringLiteral("Україна")) << "names in the interface language";
    // Ordered by name, in the language's order.
    EXPECT_LT(std::distance(uk.begin(), std::find_if(uk.begin(), uk.end(), [](const auto &e) { return e.first == QStringLiteral("AU"); })),
              std::distance(uk.begin(), std::find_if(uk.begin(), uk.end(), [](const auto &e) { return e.first == QStringLiteral("AT"); })))
        << "Австралія before Австрія";
    // The tags have a fixed order of their own, pinned here by its two ends; the comparison in the
    // loop above ignores order.
    EXPECT_EQ(Genre::tags().size(), 45);
    EXPECT_EQ(Genre::tags().first(), QStringLiteral("pop"));
    EXPECT_EQ(Genre::tags().last(), QStringLiteral("sport"));
}

} // namespace
