// The Last.fm scrobbling switch lives in the program's settings: read at start, written on every
// assignment.

#include "Velumora/Model/ModelFakes.h"

#include "Velumora/System/LastFMClient.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Sets the credentials to an explicit empty value. The switch can be tested like this because it
// works without a connection.
LastFMClient::Options withoutCredentials()
{
    LastFMClient::Options options;
    options.credentials = std::optional<LastFMCredentials>();
    return options;
}

// A missing value and one that is no Boolean both read as on, so only a stored false turns
// scrobbling off at the start. Each case then flips the switch, which makes the first assignment a
// real change whatever the start value was.
TEST(LastFMClientSettings, TheScrobblingSwitchIsReadFromAndWrittenToItsSetting)
{
    const struct {
        const char *name;
        std::optional<QJsonValue> stored;
        bool atStart;
    } cases[] = {
        {"absent", std::nullopt, true},
        {"off", QJsonValue(false), false},
        {"on", QJsonValue(true), true},
        {"no Boolean", QJsonValue(QStringLiteral("no")), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SettingsFile file;
        if (c.stored)
            file.write({{QStringLiteral("lastfmScrobbling"), *c.stored}});
        auto defaults = file.suite();
        LastFMClient client(std::nullopt, LastFMClient::withSettings(defaults, withoutCredentials()));
        EXPECT_EQ(client.isScrobbling(), c.atStart);

        QSignalSpy changed(&client, &LastFMClient::isScrobblingChanged);
        client.setIsScrobbling(!c.atStart);
        EXPECT_EQ(changed.count(), 1);
        // The check below reads the file itself, so the new value has to be flushed out of the
        // settings object first.
        defaults->flush();
        EXPECT_EQ(file.read().value(QStringLiteral("lastfmScrobbling")), QJsonValue(!c.atStart));
        // The same value again is written too, and announces nothing.
        client.setIsScrobbling(!c.atStart);
        EXPECT_EQ(changed.count(), 1);

        // Opens the same file through a new suite, so the value comes from what was stored and not
        // from the first client.
        LastFMClient again(std::nullopt, LastFMClient::withSettings(file.suite(), withoutCredentials()));
        EXPECT_EQ(again.isScrobbling(), !c.atStart);
    }
}

} // namespace
