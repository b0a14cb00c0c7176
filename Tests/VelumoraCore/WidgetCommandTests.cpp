/*
 * Covers a widget command in its two written forms: the address that can start the program and the
 * JSON text of a command file. An address gives only the action and, for play, a station, so
 * identifier and date have to be filled in while it is read; the file text carries all four. The
 * tests read each form, write it, and send commands through both to see that nothing changes on
 * the way. Freshness is checked against a fixed time, so the result doesn't depend on the clock.
 */
#include "Support/QtPrinters.h"
#include "VelumoraCore/WidgetCommand.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

using Action = WidgetCommand::Action;

struct UrlCase {
    const char *address;
    std::optional<Action> action; // none: no command
    const char *station = nullptr; // nullptr: no station
};

// GoogleTest finds this function by argument-dependent lookup and uses it to print the parameter;
// without it a row would appear as the raw bytes of its struct.
void PrintTo(const UrlCase &c, std::ostream *out)
{
    *out << c.address;
}

class WidgetCommandFromUrl : public testing::TestWithParam<UrlCase> {};

TEST_P(WidgetCommandFromUrl, ReadsTheActionAndStation)
{
    const UrlCase &c = GetParam();
    // Strict mode keeps QUrl from repairing a malformed address, so a row tests the text as it is
    // written.
    const std::optional<WidgetCommand> command = WidgetCommand::fromUrl(QUrl(QString::fromUtf8(c.address), QUrl::StrictMode));
    // Rows without an action end here, since the assertion below needs a command to look into.
    if (!c.action) {
        EXPECT_FALSE(command.has_value()) << c.address;
        return;
    }
    ASSERT_TRUE(command.has_value()) << c.address;
    EXPECT_EQ(command->action, *c.action);
    const std::optional<QString> station = c.station ? std::optional(QString::fromUtf8(c.station)) : std::nullopt;
    EXPECT_EQ(command->station, station);
    // Neither value is in the address, so reading it has to supply both.
    EXPECT_FALSE(command->id.isNull());
    EXPECT_TRUE(command->date.isValid());
}

INSTANTIATE_TEST_SUITE_P(Table, WidgetCommandFromUrl, testing::Values(
    UrlCase{"velumora://toggle", Action::toggle},
    UrlCase{"velumora://next", Action::next},
    UrlCase{"velumora://previous", Action::previous},
    UrlCase{"velumora://open", Action::open},
    UrlCase{"velumora://play?station=abc", Action::play, "abc"},
    // Scheme and host in any case; the item's name exactly.
    UrlCase{"VELUMORA://Play?station=abc", Action::play, "abc"},
    UrlCase{"velumora://TOGGLE", Action::toggle},
    UrlCase{"velumora://play?Station=abc", std::nullopt},
    // Play needs a station that is not empty; the first item counts.
    UrlCase{"velumora://play", std::nullopt},
    UrlCase{"velumora://play?station=", std::nullopt},
    UrlCase{"velumora://play?station", std::nullopt},
    UrlCase{"velumora://play?other=abc", std::nullopt},
    UrlCase{"velumora://play?station=a&station=b", Action::play, "a"},
    UrlCase{"velumora://play?x=1&station=b", Action::play, "b"},
    UrlCase{"velumora://play?station=&station=b", std::nullopt},
    // The identifier is decoded, "+" stays a plus; path, fragment, port and user are ignored.
    UrlCase{"velumora://play?station=rb%3A96062a7b-0601-11e8-ae97-52543be04c81", Action::play, "rb:96062a7b-0601-11e8-ae97-52543be04c81"},
    UrlCase{"velumora://play?station=a%26b%3Dc%23d", Action::play, "a&b=c#d"},
    UrlCase{"velumora://play?station=a+b%20c", Action::play, "a+b c"},
    UrlCase{"velumora://play?station=%D1%80%D0%B0%D0%B4%D1%96%D0%BE", Action::play, "радіо"},
    UrlCase{"velumora://play/some/path?station=abc#frag", Action::play, "abc"},
    UrlCase{"velumora://user@play:99?station=abc", Action::play, "abc"},
    // Only play keeps a station.
    UrlCase{"velumora://next?station=abc", Action::next},
    UrlCase{"velumora://toggle?station=abc", Action::toggle},
    // Not a command.
    UrlCase{"velumora://pause", std::nullopt},
    UrlCase{"velumora://", std::nullopt},
    UrlCase{"velumora:toggle", std::nullopt},
    UrlCase{"velumora:///toggle", std::nullopt},
    UrlCase{"velumora://toggles", std::nullopt},
    UrlCase{"velumora://tоggle", std::nullopt}, // a Cyrillic "о"
    UrlCase{"velumorax://toggle", std::nullopt},
    UrlCase{"https://toggle", std::nullopt},
    UrlCase{"file:///home/me/velumora://toggle", std::nullopt},
    UrlCase{"toggle", std::nullopt},
    UrlCase{"", std::nullopt}));

TEST(WidgetCommand, AnInvalidAddressIsNoCommand)
{
    // A space in the host is refused by the strict parser and never reaches the command.
    const QUrl invalid(QStringLiteral("velumora://to ggle"), QUrl::StrictMode);
    // Makes sure the address really is invalid, so the refusal below is about that and not about
    // an unknown action.
    ASSERT_FALSE(invalid.isValid());
    EXPECT_FALSE(WidgetCommand::fromUrl(invalid).has_value());
}

TEST(WidgetCommand, EachCommandFromOneAddressHasItsOwnIdentifier)
{
    const QUrl address(QStringLiteral("velumora://toggle"));
    const auto first = WidgetCommand::fromUrl(address);
    const auto second = WidgetCommand::fromUrl(address);
    ASSERT_TRUE(first && second);
    // The identifier belongs to one reading, not to the address: two taps with the same address
    // must stay two commands.
    EXPECT_NE(first->id, second->id);
}

TEST(WidgetCommand, AddressOfACommand)
{
    struct Case {
        Action action;
        std::optional<QString> station;
        const char *url;
    };
    // Writing is more lenient than reading. A station that is set is written for next as well,
    // though reading drops it there, and an empty station gives "station=" while an absent one
    // leaves out the query altogether.
    const Case cases[] = {
        {Action::toggle, std::nullopt, "velumora://toggle"},
        {Action::play, QStringLiteral("abc"), "velumora://play?station=abc"},
        {Action::next, QStringLiteral("abc"), "velumora://next?station=abc"},
        {Action::open, QString(), "velumora://open?station="},
        {Action::previous, std::nullopt, "velumora://previous"},
    };
    for (const Case &c : cases) {
        WidgetCommand command;
        command.action = c.action;
        command.station = c.station;
        EXPECT_EQ(command.url().toString(QUrl::FullyEncoded), QString::fromUtf8(c.url));
        EXPECT_TRUE(command.url().isValid());
    }
}

TEST(WidgetCommand, StationIdentifiersSurviveTheirAddress)
{
    // These hold characters with a meaning of their own in an address or in percent-encoding. In
    // "a+b c%20d" the percent sign has to be encoded itself, or "%20" would come back as a space;
    // "%zz" is not even a valid escape and must still return unchanged.
    const QString identifiers[] = {
        QStringLiteral("abc"), QStringLiteral("rb:96062a7b-0601-11e8-ae97-52543be04c81"),
        QStringLiteral("a&b=c#d?e/f"), QStringLiteral("a+b c%20d"), QStringLiteral("радіо 🎵"),
        QStringLiteral("%zz"), QStringLiteral("'\"<>\\"),
    };
    for (const QString &identifier : identifiers) {
        WidgetCommand command;
        command.action = Action::play;
        command.station = identifier;
        const QUrl url = command.url();
        ASSERT_TRUE(url.isValid()) << identifier.toStdString();
        // Through text, as a second start hands it over.
        const auto back = WidgetCommand::fromUrl(QUrl(url.toString(QUrl::FullyEncoded), QUrl::StrictMode));
        ASSERT_TRUE(back.has_value()) << identifier.toStdString();
        EXPECT_EQ(back->station, identifier);
        EXPECT_EQ(back->action, Action::play);
    }
}

TEST(WidgetCommand, ActionNames)
{
    // Turning each action into its name and back shows that no two of them share a name.
    for (Action action : {Action::toggle, Action::play, Action::next, Action::previous, Action::open})
        EXPECT_EQ(WidgetCommand::actionNamed(WidgetCommand::actionName(action)), action);
    // Names are matched exactly. An address may still say "Play", because QUrl puts the host in
    // lower case before the command sees it.
    EXPECT_EQ(WidgetCommand::actionNamed(QStringLiteral("Play")), std::nullopt);
    EXPECT_EQ(WidgetCommand::actionNamed(QString()), std::nullopt);
}

TEST(WidgetCommand, FreshFromTwoSecondsAheadToUnderFifteenSecondsOld)
{
    const QDateTime now = QDateTime::fromString(QStringLiteral("2026-12-27T10:00:00.000Z"), Qt::ISODateWithMs);
    struct Case {
        qint64 ageMs; // now minus the command's date
        bool fresh;
    };
    // Both limits are tested to the millisecond: 14999 is fresh and 15000 is not; 2000 ahead is
    // fresh and 2001 is not. The small lead allows for clocks or roundings that differ slightly.
    const Case cases[] = {{0, true}, {14900, true}, {14999, true}, {15000, false}, {20000, false},
                          {-2000, true}, {-2001, false}, {-10000, false}};
    for (const Case &c : cases) {
        WidgetCommand command;
        // A negative age puts the date after now: -2001 gives a command dated 2.001 seconds in the
        // future.
        command.date = now.addMSecs(-c.ageMs);
        EXPECT_EQ(command.isFresh(now), c.fresh) << c.ageMs;
    }
    // A command whose date was not set must not count as fresh.
    EXPECT_FALSE(WidgetCommand{}.isFresh(now));
}

TEST(WidgetCommand, FileTextReadsBackAndRefusesWhatIsNoCommand)
{
    WidgetCommand command;
    command.id = QUuid::fromString(QStringLiteral("4b0c8a2e-1f3d-4c5b-9a7e-0123456789ab"));
    command.action = Action::play;
    command.station = QStringLiteral("rb:96062a7b");
    // The file counts seconds from the start of 2001 in UTC. One minute and 40.25 seconds after it
    // is therefore written as 100.25, with the milliseconds kept as the fraction.
    command.date = QDateTime::fromString(QStringLiteral("2001-01-01T00:01:40.250Z"), Qt::ISODateWithMs);
    const QByteArray bytes = command.encoded();
    // The whole text is compared, which fixes the order of the members by name, the absence of
    // blanks and the upper-case identifier, though it was parsed from lower case.
    EXPECT_EQ(bytes, QByteArray(R"({"action":"play","date":100.25,"id":"4B0C8A2E-1F3D-4C5B-9A7E-0123456789AB","station":"rb:96062a7b"})"));
    EXPECT_EQ(WidgetCommand::decode(bytes), command);
    // An absent station leaves its member out instead of writing null, and reading such text gives
    // an absent station again.
    command.station.reset();
    EXPECT_FALSE(command.encoded().contains("station"));
    EXPECT_EQ(WidgetCommand::decode(command.encoded()), command);

    // Each row breaks one rule: no identifier, an unknown action, a date as text, an identifier
    // that can't be parsed, a station that is a number, a date far outside the usable range, no
    // date, an array instead of an object, and no text at all.
    const char *refused[] = {
        R"({"action":"play","date":1})",
        R"({"id":"4B0C8A2E-1F3D-4C5B-9A7E-0123456789AB","action":"pause","date":1})",
        R"({"id":"4B0C8A2E-1F3D-4C5B-9A7E-0123456789AB","action":"toggle","date":"1"})",
        R"({"id":"not an id","action":"toggle","date":1})",
        R"({"id":"4B0C8A2E-1F3D-4C5B-9A7E-0123456789AB","action":"toggle","date":1,"station":5})",
        R"({"id":"4B0C8A2E-1F3D-4C5B-9A7E-0123456789AB","action":"toggle","date":1e300})",
        R"({"id":"4B0C8A2E-1F3D-4C5B-9A7E-0123456789AB","action":"toggle"})",
        R"([])",
        "",
    };
    for (const char *text : refused)
        EXPECT_EQ(WidgetCommand::decode(QByteArray(text)), std::nullopt) << text;
    // A null station counts as none and an unknown member is passed over, so a writer may add
    // members without making its commands unreadable.
    EXPECT_TRUE(WidgetCommand::decode(R"({"id":"4B0C8A2E-1F3D-4C5B-9A7E-0123456789AB","action":"next","date":1,"station":null,"x":2})"));
}

} // namespace
