/*
 * Checks the names and symbols given to genre tags, and the one-line subtitle built from a
 * station's tags, country, codec and bitrate. The fixture installs Ukrainian before each test, and
 * most tests then switch to English and ask the same questions again, so the language is shared
 * state that the lookups read at the time of the call. Whether a tag belongs to the vocabulary is
 * judged by its symbol: one that gets the fallback symbol is unknown. The built-in catalog is held
 * to the same measure.
 */
#include "Support/QtPrinters.h"
#include "Velumora/Model/Genre.h"
#include "VelumoraCore/Localization.h"
#include "VelumoraCore/StationCatalog.h"

#include <gtest/gtest.h>

namespace {

// The tables hold plain char literals in UTF-8, and decoding them explicitly keeps Cyrillic and
// accented text intact.
QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// A flag is a pair of regional indicator characters, here those for U and A.
const QString ukraine = text("\U0001F1FA\U0001F1E6");

class GenreTest : public testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the Ukrainian expectations are not
    // compared against another language.
    void SetUp() override { ASSERT_TRUE(Localization::install(QStringLiteral("uk"))); }
    // Tests that end in English would otherwise leave that language to whatever runs next in the
    // process.
    void TearDown() override { (void)Localization::install(QStringLiteral("uk")); }
};

TEST_F(GenreTest, NamesAndSymbolsOfTheVocabulary)
{
    // The vocabulary is matched exactly: "rock" becomes "Рок" with its own symbol, while "Rock"
    // and "ROCK" count as unknown and come back unchanged. Capitalizing an unknown tag touches its
    // first letter only ("trip hop" gives "Trip hop"), and a combining accent after that letter
    // stays in place.
    const struct {
        const char *tag;
        const char *name;
        const char *english;
        const char *symbol;
    } cases[] = {
        {"pop", "Поп", "Pop", "music.note"},
        {"rock", "Рок", "Rock", "guitars"},
        {"talk", "Розмовне радіо", "Talk", "mic"},
        {"drum and bass", "Драм-н-бейс", "Drum and Bass", "waveform"},
        {"easy listening", "Легка музика", "Easy Listening", "moon.stars"},
        {"eclectic", "Еклектика", "Eclectic", "shuffle"},
        {"ukrainian", "Українська музика", "Ukrainian Music", "music.note"},
        {"hip hop", "Хіп-хоп", "Hip-Hop", "music.mic"},
        {"rnb", "R&B", "R&B", "music.mic"},
        {"latin", "Латиноамериканська", "Latin", "globe.americas"},
        {"soundtrack", "Саундтреки", "Soundtracks", "film"},
        {"religious", "Релігійне радіо", "Religious", "sparkles"},
        {"kids", "Дитяче радіо", "Kids", "teddybear"},
        {"sport", "Спорт", "Sports", "sportscourt"},
        // Outside the vocabulary: the tag, capitalized, the same in every language.
        {"synthwave", "Synthwave", "Synthwave", "dot.radiowaves.left.and.right"},
        {"trip hop", "Trip hop", "Trip hop", "dot.radiowaves.left.and.right"},
        {"Rock", "Rock", "Rock", "dot.radiowaves.left.and.right"},
        {"ROCK", "ROCK", "ROCK", "dot.radiowaves.left.and.right"},
        {"émo", "Émo", "Émo", "dot.radiowaves.left.and.right"},
        {"e\u0301mo", "E\u0301mo", "E\u0301mo", "dot.radiowaves.left.and.right"},
        {"шансон", "Шансон", "Шансон", "dot.radiowaves.left.and.right"},
        {"", "", "", "dot.radiowaves.left.and.right"},
    };
    // Symbols are compared in this pass only; the English pass below repeats just the names.
    for (const auto &c : cases) {
        EXPECT_EQ(Genre::name(text(c.tag)), text(c.name)) << c.tag;
        EXPECT_EQ(Genre::symbol(text(c.tag)), text(c.symbol)) << c.tag;
    }
    // A station without a tag gets the same symbol as one with an unknown tag.
    EXPECT_EQ(Genre::symbol(std::nullopt), QStringLiteral("dot.radiowaves.left.and.right"));

    ASSERT_TRUE(Localization::install(QStringLiteral("en")));
    for (const auto &c : cases)
        EXPECT_EQ(Genre::name(text(c.tag)), text(c.english)) << c.tag;
}

TEST_F(GenreTest, EveryNameOfTheVocabularyHasAnEnglishTranslation)
{
    // The list is written out by hand, so a genre added to the vocabulary is covered here only
    // once its tag is added too.
    const char *tags[] = {"pop", "hits", "rock", "jazz", "blues", "news", "talk", "dance", "electronic", "house", "deep house",
                          "drum and bass", "jungle", "liquid funk", "ambient", "space", "chillout", "downtempo", "lounge", "relax",
                          "easy listening", "instrumental", "eclectic", "indie", "retro", "ukrainian", "classical", "metal",
                          "alternative", "techno", "trance", "disco", "hip hop", "rnb", "soul", "funk", "reggae", "country", "folk",
                          "latin", "world", "soundtrack", "religious", "kids", "sport"};
    // Filled in the order of the tags, so that index i means the same genre in both languages
    // after the switch.
    QStringList ukrainian;
    for (const char *tag : tags) {
        // Guards the list itself: a misspelled tag would get the fallback symbol and fail here,
        // before its name is compared.
        EXPECT_NE(Genre::symbol(text(tag)), QStringLiteral("dot.radiowaves.left.and.right")) << tag;
        ukrainian.append(Genre::name(text(tag)));
    }
    ASSERT_TRUE(Localization::install(QStringLiteral("en")));
    for (qsizetype i = 0; i < ukrainian.size(); ++i) {
        const QString english = Genre::name(text(tags[i]));
        EXPECT_FALSE(english.isEmpty()) << tags[i];
        // R&B reads the same in both languages.
        if (english != QStringLiteral("R&B")) {
            // An English name equal to the Ukrainian one is taken for a missing translation.
            EXPECT_NE(english, ukrainian[i]) << tags[i];
        }
    }
}

TEST_F(GenreTest, EveryTagOfTheBuiltInCatalogIsInTheVocabulary)
{
    // The result holds either a catalog or an error, so the check below has to stop the test
    // before the catalog is read.
    auto catalog = StationCatalog::load(QString::fromLatin1(StationCatalog::resourcePath));
    ASSERT_TRUE(catalog.has_value()) << catalog.error().message().toStdString();
    // The message names the station and the tag, since one failure among many stations would
    // otherwise be hard to find.
    for (const Station &s : catalog->stations())
        for (const QString &tag : s.tags)
            EXPECT_NE(Genre::symbol(tag), QLatin1String(Genre::fallbackSymbol)) << s.id.toStdString() << " " << tag.toStdString();
}

// Sets only what the subtitle table varies; the id and the name are fixed, and an absent value is
// std::nullopt rather than an empty string or zero.
Station station(QStringList tags, std::optional<QString> country, std::optional<QString> codec, std::optional<qint64> bitrate)
{
    Station s{QStringLiteral("s"), QStringLiteral("Name"), {}};
    s.tags = std::move(tags);
    s.countryCode = std::move(country);
    s.codec = std::move(codec);
    s.bitrate = bitrate;
    return s;
}

TEST_F(GenreTest, Subtitle)
{
    // The flag comes first, followed by a blank, and the other parts are joined by " · ". Only the
    // first tag is named ("jazz", "blues" gives "Джаз"), and a codec is shown only when there is
    // no bitrate. A lower-case country code gives no flag, and a station with nothing to show
    // gives an empty string.
    const struct {
        const char *what;
        Station station;
        QString ukrainian;
        QString english;
    } cases[] = {
        {"tag, bitrate and country", station({"rock"}, QStringLiteral("UA"), std::nullopt, 128),
         ukraine + text(" Рок · 128 кбіт/с"), ukraine + text(" Rock · 128 kbps")},
        {"tag and codec", station({"jazz", "blues"}, std::nullopt, QStringLiteral("MP3"), std::nullopt), text("Джаз · MP3"),
         text("Jazz · MP3")},
        {"a bitrate hides the codec", station({"pop"}, std::nullopt, QStringLiteral("AAC"), 64), text("Поп · 64 кбіт/с"),
         text("Pop · 64 kbps")},
        {"only a country", station({}, QStringLiteral("UA"), std::nullopt, std::nullopt), ukraine, ukraine},
        {"a country that makes no flag", station({}, QStringLiteral("ua"), std::nullopt, std::nullopt), QString(), QString()},
        {"nothing", station({}, std::nullopt, std::nullopt, std::nullopt), QString(), QString()},
        {"only a codec, stored as it is", station({}, std::nullopt, QStringLiteral("aac+"), std::nullopt), text("aac+"), text("aac+")},
        {"an unknown tag", station({"synthwave"}, QStringLiteral("PL"), std::nullopt, std::nullopt),
         text("\U0001F1F5\U0001F1F1 Synthwave"), text("\U0001F1F5\U0001F1F1 Synthwave")},
        {"a large bitrate", station({}, std::nullopt, std::nullopt, 9000000000LL), text("9000000000 кбіт/с"), text("9000000000 kbps")},
    };
    // The stations are built once and read in both languages. The large bitrate, 9000000000, does
    // not fit in 32 bits and is written without digit grouping.
    for (const auto &c : cases)
        EXPECT_EQ(subtitle(c.station), c.ukrainian) << c.what;
    ASSERT_TRUE(Localization::install(QStringLiteral("en")));
    for (const auto &c : cases)
        EXPECT_EQ(subtitle(c.station), c.english) << c.what;
}

} // namespace
