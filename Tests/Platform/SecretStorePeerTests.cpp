/*
 * Runs the secret store against a Secret Service on a session bus of its own, and once against a
 * bus that has none. Reads answer directly, while writes and removals report through a callback,
 * so the tests run events until it is called. What the store did is checked a second time from
 * outside, through the keyring peer, with the attributes that name the item. The bus has to be up
 * before the keyring, and both before the first call of the store.
 */
#include "Platform/SecretStore.h"
#include "Support/DBusSession.h"
#include "Support/PeerTools.h"
#include "Support/QtPrinters.h"
#include "Support/SecretServicePeer.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

// Each test runs in a process of its own (as ctest runs them): the Secret Service client keeps its
// first session-bus connection for the life of the process.
namespace {

const QString service = QStringLiteral("org.velumora.Tests.secret-store");
const QString account = QStringLiteral("session");

// The pair that identifies an item in the keyring: the store's service and account appear there as
// server and user.
QMap<QString, QString> attributes()
{
    return {{QStringLiteral("server"), service}, {QStringLiteral("user"), account}};
}

// Runs events until `done` of a write or removal has been called; its outcome.
std::optional<Expected<void, SecretStore::Error>> waitForOutcome(const std::function<void(SecretStore::Done)> &call)
{
    std::optional<Expected<void, SecretStore::Error>> outcome;
    call([&](const Expected<void, SecretStore::Error> &result) { outcome = result; });
    // Gives up after ten seconds. The outcome is then still empty, which is why callers check
    // has_value before they look inside.
    PeerTools::waitFor([&] { return outcome.has_value(); }, 10000);
    return outcome;
}

class SecretStoreWithKeyring : public testing::Test {
protected:
    void SetUp() override
    {
        VELUMORA_SKIP_WITHOUT(SecretServicePeer::programs());
        auto busStarted = bus.start();
        ASSERT_TRUE(busStarted) << busStarted.error();
        // The keyring needs a running bus, hence the optional that is filled only here. Members
        // die in reverse order, so the keyring goes before the bus it uses.
        keyring.emplace(bus);
        auto started = keyring->start();
        ASSERT_TRUE(started) << started.error();
    }

    DBusSession bus;
    std::optional<SecretServicePeer> keyring;
    SecretStore store{service};
};

TEST_F(SecretStoreWithKeyring, WritesReadsAndRemovesOneItem)
{
    // Two layers: the outer one says whether the keyring could be asked, the inner one whether it
    // has the item. A missing item is a successful read of nothing.
    auto missing = store.read(account);
    ASSERT_TRUE(missing) << missing.error().message.toStdString();
    EXPECT_FALSE(missing->has_value());

    // Quotes, a slash, a plus sign and Cyrillic letters in UTF-8 must come back byte for byte.
    const QByteArray secret = R"({"key":"k/1+2","name":"Тарас"})";
    auto written = waitForOutcome([&](SecretStore::Done done) { store.write(account, secret, std::move(done)); });
    ASSERT_TRUE(written.has_value());
    ASSERT_TRUE(*written) << written->error().message.toStdString();

    auto read = store.read(account);
    ASSERT_TRUE(read) << read.error().message.toStdString();
    // value_or turns a missing item into a failed comparison instead of an exception.
    EXPECT_EQ(read->value_or("none"), secret);
    // Seen from outside the program, under the service and account names.
    auto outside = keyring->secret(attributes());
    ASSERT_TRUE(outside) << outside.error();
    EXPECT_EQ(outside->value_or("none"), secret);
    // Another account of the same service is another item.
    auto other = store.read(QStringLiteral("other"));
    ASSERT_TRUE(other);
    EXPECT_FALSE(other->has_value());

    auto removed = waitForOutcome([&](SecretStore::Done done) { store.remove(account, std::move(done)); });
    ASSERT_TRUE(removed.has_value());
    EXPECT_TRUE(*removed);
    auto gone = store.read(account);
    ASSERT_TRUE(gone);
    EXPECT_FALSE(gone->has_value());
    auto outsideGone = keyring->secret(attributes());
    ASSERT_TRUE(outsideGone);
    EXPECT_FALSE(outsideGone->has_value());

    // Removing what is not there is no failure.
    auto again = waitForOutcome([&](SecretStore::Done done) { store.remove(account, std::move(done)); });
    ASSERT_TRUE(again.has_value());
    EXPECT_TRUE(*again);
}

TEST_F(SecretStoreWithKeyring, AWriteReplacesTheItemAndRunsInOrder)
{
    // Three calls without waiting: they reach the store in the order asked.
    store.write(account, "first");
    store.remove(account);
    auto last = waitForOutcome([&](SecretStore::Done done) { store.write(account, "second", std::move(done)); });
    ASSERT_TRUE(last.has_value());
    ASSERT_TRUE(*last);
    auto replaced = waitForOutcome([&](SecretStore::Done done) { store.write(account, "third", std::move(done)); });
    ASSERT_TRUE(replaced.has_value());

    auto read = store.read(account);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->value_or("none"), "third");
    // One item after three writes under the same attributes: a write replaces and does not add.
    auto items = keyring->count(attributes());
    ASSERT_TRUE(items) << items.error();
    EXPECT_EQ(*items, 1);
}

TEST_F(SecretStoreWithKeyring, ReadsAnItemStoredFromOutside)
{
    auto attributesWithType = attributes();
    // The item carries one attribute more than the store's own pair, and the lookup must still
    // find it.
    attributesWithType.insert(QStringLiteral("type"), QStringLiteral("plaintext"));
    auto stored = keyring->store(attributesWithType, "from outside");
    ASSERT_TRUE(stored) << stored.error();
    auto read = store.read(account);
    ASSERT_TRUE(read) << read.error().message.toStdString();
    EXPECT_EQ(read->value_or("none"), "from outside");
}

// A bus without any Secret Service: every call fails, quickly, and nothing lands on disk instead.
TEST(SecretStoreWithoutKeyring, FailsAndWritesNothingElsewhere)
{
    VELUMORA_SKIP_WITHOUT(DBusSession::programs());
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // Home, configuration and data folders point into an empty folder before the store exists, so
    // a secret saved to a file as a fallback would turn up in the search below.
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    DBusSession bus;
    auto started = bus.start();
    ASSERT_TRUE(started) << started.error();
    SecretServicePeer::attachToExportedBus();

    SecretStore store(service);
    auto written = waitForOutcome([&](SecretStore::Done done) { store.write(account, "secret", std::move(done)); });
    ASSERT_TRUE(written.has_value());
    EXPECT_FALSE(*written);
    // The error text must not quote the value that was to be stored.
    EXPECT_FALSE(written->error().message.contains(QStringLiteral("secret\"")));
    auto read = store.read(account);
    EXPECT_FALSE(read);

    QDirIterator files(home.path(), QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    QStringList found;
    while (files.hasNext())
        found << files.next();
    EXPECT_TRUE(found.isEmpty()) << found.join(u' ').toStdString();
}

} // namespace
