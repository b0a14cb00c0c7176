#include "Support/QtPrinters.h"
#include "VelumoraCore/StreamKey.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct KeyCase {
    const char *address;
    const char *key; // nullptr: no key
};

void PrintTo(const KeyCase &c, std::ostream *out)
{
    *out << c.address;
}

class StreamKeyOf : public testing::TestWithParam<KeyCase> {};

TEST_P(StreamKeyOf, NormalizesTheAddress)
{
    const KeyCase &c = GetParam();
    const QUrl address(QString::fromUtf8(c.address), QUrl::StrictMode);
    ASSERT_TRUE(address.isValid() || QString::fromUtf8(c.address).isEmpty()) << c.address;
    const std::optional<QString> expected = c.key ? std::optional<QString>(QString::fromUtf8(c.key)) : std::nullopt;
    EXPECT_EQ(StreamKey::of(address), expected) << c.address;
}

INSTANTIATE_TEST_SUITE_P(Table, StreamKeyOf, testing::Values(
    KeyCase{"HTTP://StReAm:8000/live/", "stream:8000/live"},
    // The scheme is not part of the key; both default ports drop whatever the scheme.
    KeyCase{"http://radio.example/live", "radio.example/live"},
    KeyCase{"https://radio.example/live", "radio.example/live"},
    KeyCase{"icy://radio.example/live", "radio.example/live"},
    KeyCase{"ICY://radio.example/live", "radio.example/live"},
    KeyCase{"http://radio.example:80/live", "radio.example/live"},
    KeyCase{"http://radio.example:443/live", "radio.example/live"},
    KeyCase{"https://radio.example:80/live", "radio.example/live"},
    KeyCase{"http://radio.example:8080/live", "radio.example:8080/live"},
    KeyCase{"https://radio.example:8443/live", "radio.example:8443/live"},
    KeyCase{"http://radio.example:0/live", "radio.example:0/live"},
    // Trailing slashes, every one of them; inner slashes stay.
    KeyCase{"http://radio.example/", "radio.example"},
    KeyCase{"http://radio.example", "radio.example"},
    KeyCase{"http://radio.example/a/b///", "radio.example/a/b"},
    KeyCase{"http://radio.example//", "radio.example"},
    // The path keeps its case and is compared decoded.
    KeyCase{"http://radio.example/Live", "radio.example/Live"},
    KeyCase{"http://radio.example/live", "radio.example/live"},
    KeyCase{"http://radio.example/%7Ejazz/caf%C3%A9", "radio.example/~jazz/café"},
    KeyCase{"http://radio.example/caf%C3%A9/", "radio.example/café"},
    KeyCase{"http://radio.example/a%20b", "radio.example/a b"},
    // An empty query leaves no "?"; a query keeps its case and escapes.
    KeyCase{"http://radio.example/live?", "radio.example/live"},
    KeyCase{"http://radio.example/live?Token=AbC&x=%2F%3D", "radio.example/live?Token=AbC&x=%2F%3D"},
    KeyCase{"http://radio.example/?sid=1", "radio.example?sid=1"},
    // Fragment and user information do not count.
    KeyCase{"http://radio.example/live#now", "radio.example/live"},
    KeyCase{"http://user:secret@radio.example/live", "radio.example/live"},
    KeyCase{"http://[::1]:8000/live", "::1:8000/live"},
    KeyCase{"http://127.0.0.1/live", "127.0.0.1/live"},
    // Not a stream address.
    KeyCase{"ftp://radio.example/live", nullptr},
    KeyCase{"file:///home/me/live.mp3", nullptr},
    KeyCase{"rtsp://radio.example/live", nullptr},
    KeyCase{"httpx://radio.example/live", nullptr},
    KeyCase{"radio.example/live", nullptr},
    KeyCase{"/live", nullptr},
    KeyCase{"http:///live", nullptr},
    KeyCase{"http:live", nullptr},
    KeyCase{"", nullptr}));

// The key of an address as typed keeps its query exactly as written; everything before the query
// follows the rules of the parsed form.
TEST(StreamKey, KeyOfATextKeepsTheQueryAsWritten)
{
    const KeyCase cases[] = {
        {"http://radio.example/live?a=%7e&b=%2f", "radio.example/live?a=%7e&b=%2f"},
        {"HTTP://Radio.Example:80/live/?Token=AbC%3d", "radio.example/live?Token=AbC%3d"},
        {"http://radio.example/live?a=%7E#frag?x", "radio.example/live?a=%7E"},
        {"http://radio.example/live#frag?x=1", "radio.example/live"},
        {"http://radio.example/live?", "radio.example/live"},
        {"http://radio.example/live?#x", "radio.example/live"},
        {"http://radio.example/%7Ejazz/", "radio.example/~jazz"},
        {"ftp://radio.example/live?a=1", nullptr},
        {"http:///live?a=1", nullptr},
        {"http://radio example/live", nullptr},
        {"", nullptr},
    };
    for (const KeyCase &c : cases) {
        const std::optional<QString> expected = c.key ? std::optional<QString>(QString::fromUtf8(c.key)) : std::nullopt;
        EXPECT_EQ(StreamKey::of(QString::fromUtf8(c.address)), expected) << c.address;
    }
}

TEST(StreamKey, SpellingsOfOneStreamShareTheKey)
{
    const char *spellings[] = {
        "http://Stream.Example/live", "https://stream.example:443/live/", "icy://STREAM.example:80/live//",
        "http://stream.example/live?", "http://listener@stream.example/live#x",
    };
    for (const char *spelling : spellings)
        EXPECT_EQ(StreamKey::of(QUrl(QString::fromUtf8(spelling), QUrl::StrictMode)), QStringLiteral("stream.example/live")) << spelling;
}

// The identifier of an address played as a temporary station goes into data files: its stream key,
// but never the query, where a paid stream keeps its key.
TEST(StreamKey, TemporaryStationIDsKeepNoQuery)
{
    const struct {
        const char *address;
        const char *id; // nullptr: none; "#" alone: a digest follows
    } cases[] = {
        {"http://Radio.Example:80/live/", "url:radio.example/live"},
        {"https://listener:pa55@radio.example/live", "url:radio.example/live"},
        {"http://radio.example/live?", "url:radio.example/live"},
        {"http://radio.example/live.mp3?listen_key=SECRET", "url:radio.example/live.mp3#"},
        {"http://radio.example:8000/live.mp3?listen_key=SECRET#x", "url:radio.example:8000/live.mp3#"},
        {"file:///etc/passwd", nullptr},
    };
    for (const auto &c : cases) {
        const std::optional<QString> id = StreamKey::temporaryStationID(QUrl(QString::fromUtf8(c.address), QUrl::StrictMode));
        if (!c.id) {
            EXPECT_FALSE(id) << c.address;
            continue;
        }
        ASSERT_TRUE(id) << c.address;
        const QString expected = QString::fromUtf8(c.id);
        if (expected.endsWith(u'#')) {
            EXPECT_TRUE(id->startsWith(expected)) << id->toStdString();
            EXPECT_EQ(id->size(), expected.size() + 32) << id->toStdString();
        } else {
            EXPECT_EQ(*id, expected) << c.address;
        }
        EXPECT_FALSE(id->contains(QStringLiteral("SECRET"))) << id->toStdString();
        EXPECT_FALSE(id->contains(QStringLiteral("pa55"))) << id->toStdString();
    }
    const auto of = [](const char *address) { return StreamKey::temporaryStationID(QUrl(QString::fromUtf8(address))); };
    EXPECT_EQ(of("http://radio.example/live?listen_key=A"), of("https://Radio.Example/live?listen_key=A")) << "one stream, one station";
    EXPECT_NE(of("http://radio.example/live?listen_key=A"), of("http://radio.example/live?listen_key=B")) << "two keys, two stations";
}

} // namespace
