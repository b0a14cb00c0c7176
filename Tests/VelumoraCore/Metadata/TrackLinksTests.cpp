#include "Support/QtPrinters.h"
#include "VelumoraCore/Metadata/TrackLinks.h"

#include <gtest/gtest.h>

namespace {

struct LinkCase {
    const char *name;
    TrackInfo track;
    const char *appleMusic;
    const char *spotify;
    const char *youTube;
};

std::ostream &operator<<(std::ostream &out, const LinkCase &c)
{
    return out << c.name;
}

class TrackLinksEncoding : public testing::TestWithParam<LinkCase> {};

TEST_P(TrackLinksEncoding, KeepsTheWholeTextInsideItsPlace)
{
    const LinkCase &c = GetParam();
    EXPECT_EQ(TrackLinks::appleMusic(c.track, std::nullopt).toString(QUrl::FullyEncoded), QString::fromUtf8(c.appleMusic));
    EXPECT_EQ(TrackLinks::spotify(c.track).toString(QUrl::FullyEncoded), QString::fromUtf8(c.spotify));
    EXPECT_EQ(TrackLinks::youTube(c.track).toString(QUrl::FullyEncoded), QString::fromUtf8(c.youTube));
    for (const QUrl &link : {TrackLinks::appleMusic(c.track, std::nullopt), TrackLinks::spotify(c.track), TrackLinks::youTube(c.track)})
        EXPECT_TRUE(link.isValid()) << link.errorString().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Table, TrackLinksEncoding, testing::Values(
    LinkCase{"ArtistAndTitle", TrackInfo{"Daft Punk", "One More Time"},
             "https://music.apple.com/search?term=Daft%20Punk%20One%20More%20Time",
             "https://open.spotify.com/search/Daft%20Punk%20%E2%80%94%20One%20More%20Time",
             "https://www.youtube.com/results?search_query=Daft%20Punk%20One%20More%20Time"},
    LinkCase{"TitleOnly", TrackInfo{std::nullopt, "Imagine"},
             "https://music.apple.com/search?term=Imagine",
             "https://open.spotify.com/search/Imagine",
             "https://www.youtube.com/results?search_query=Imagine"},
    LinkCase{"EmptyArtistLeavesABlank", TrackInfo{"", "Imagine"},
             "https://music.apple.com/search?term=%20Imagine",
             "https://open.spotify.com/search/%20%E2%80%94%20Imagine",
             "https://www.youtube.com/results?search_query=%20Imagine"},
    LinkCase{"PlusIsNoBlank", TrackInfo{"C++", "A + B"},
             "https://music.apple.com/search?term=C%2B%2B%20A%20%2B%20B",
             "https://open.spotify.com/search/C%2B%2B%20%E2%80%94%20A%20%2B%20B",
             "https://www.youtube.com/results?search_query=C%2B%2B%20A%20%2B%20B"},
    LinkCase{"SlashQuestionAndNumberSign", TrackInfo{"AC/DC", "Why? #1"},
             "https://music.apple.com/search?term=AC/DC%20Why?%20%231",
             "https://open.spotify.com/search/AC%2FDC%20%E2%80%94%20Why%3F%20%231",
             "https://www.youtube.com/results?search_query=AC/DC%20Why?%20%231"},
    LinkCase{"AmpersandAndEquals", TrackInfo{"Simon & Garfunkel", "a=b"},
             "https://music.apple.com/search?term=Simon%20%26%20Garfunkel%20a%3Db",
             "https://open.spotify.com/search/Simon%20&%20Garfunkel%20%E2%80%94%20a=b",
             "https://www.youtube.com/results?search_query=Simon%20%26%20Garfunkel%20a%3Db"},
    LinkCase{"Cyrillic", TrackInfo{"Океан Ельзи", "Обійми"},
             "https://music.apple.com/search?term=%D0%9E%D0%BA%D0%B5%D0%B0%D0%BD%20%D0%95%D0%BB%D1%8C%D0%B7%D0%B8%20%D0%9E%D0%B1%D1%96%D0%B9%D0%BC%D0%B8",
             "https://open.spotify.com/search/%D0%9E%D0%BA%D0%B5%D0%B0%D0%BD%20%D0%95%D0%BB%D1%8C%D0%B7%D0%B8%20%E2%80%94%20%D0%9E%D0%B1%D1%96%D0%B9%D0%BC%D0%B8",
             "https://www.youtube.com/results?search_query=%D0%9E%D0%BA%D0%B5%D0%B0%D0%BD%20%D0%95%D0%BB%D1%8C%D0%B7%D0%B8%20%D0%9E%D0%B1%D1%96%D0%B9%D0%BC%D0%B8"},
    LinkCase{"EmptyTitle", TrackInfo{std::nullopt, ""},
             "https://music.apple.com/search?term=",
             "https://open.spotify.com/search/",
             "https://www.youtube.com/results?search_query="}));

TEST(TrackLinks, QueryValueDecodesBackToTheWholeText)
{
    const QString text = QStringLiteral("A & B = C + D # E ? F / Ж — %");
    const QUrl link = TrackLinks::youTube(TrackInfo{std::nullopt, text});
    EXPECT_EQ(QUrl::fromPercentEncoding(link.query(QUrl::FullyEncoded).section(u'=', 1).toUtf8()), text);
    EXPECT_EQ(link.query(QUrl::FullyEncoded).count(u'&'), 0);
    EXPECT_EQ(link.fragment(), QString());
}

// The page comes from a lookup's answer: only a secure page of Apple Music itself is opened.
TEST(TrackLinks, AppleMusicPageFromTheDetailsWinsOnlyWhenItIsASecureApplePage)
{
    const TrackInfo track{"A", "T"};
    const QUrl search = TrackLinks::appleMusic(track, std::nullopt);
    EXPECT_EQ(search, QUrl(QStringLiteral("https://music.apple.com/search?term=A%20T")));
    EXPECT_EQ(TrackLinks::appleMusic(track, TrackDetails{}), search);
    struct Case {
        const char *page;
        bool opened;
    };
    for (const Case &c : {Case{"https://music.apple.com/ua/album/x/1?i=2", true},
                          Case{"https://music.apple.com/", true},
                          Case{"http://music.apple.com/x", false},
                          Case{"https://music.apple.com.evil.example/x", false},
                          Case{"https://evil.example/music.apple.com/x", false},
                          Case{"https://music.apple.com@evil.example/x", false},
                          Case{"https://user@music.apple.com/x", false},
                          Case{"https://music.apple.com:8443/x", false},
                          Case{"https://itunes.apple.com/x", false},
                          Case{"file:///etc/passwd", false},
                          Case{"javascript:alert(1)", false},
                          Case{"itms://music.apple.com/x", false},
                          Case{"data:text/html,x", false}}) {
        const QUrl page(QString::fromLatin1(c.page));
        EXPECT_EQ(TrackLinks::appleMusic(track, TrackDetails{std::nullopt, page, std::nullopt, std::nullopt}), c.opened ? page : search)
            << c.page;
    }
}

} // namespace
