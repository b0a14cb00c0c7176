// The global keys of a Wayland session, through a stand-in for the desktop portal on a private
// session bus: what the portal is asked to bind, its activations reaching the actions, what it
// declines, a new binding in a new session; and, where no portal offers shortcuts (none at all, or
// one without them), the desktop reported without global keys, nothing taken, and one log line.

#include "Support/DBusSession.h"
#include "Support/FakeShortcutsPortal.h"
#include "Support/PeerTools.h"
#include "Support/QtPrinters.h"
#include "Velumora/System/DesktopHotKeyCenter.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr int patience = 10000;
constexpr quint32 superKey = 256;
constexpr quint32 shiftKey = 512;
constexpr quint32 controlKey = 4096;
constexpr quint32 f5 = 96;
constexpr quint32 keyA = 0;

class WaylandHotKeysTest : public testing::Test {
protected:
    void SetUp() override
    {
        VELUMORA_SKIP_WITHOUT(DBusSession::programs());
        qputenv("XDG_SESSION_TYPE", "wayland");
        const auto started = bus.start();
        ASSERT_TRUE(started) << started.error();
    }

    void TearDown() override { qputenv("XDG_SESSION_TYPE", "x11"); }

    std::unique_ptr<DesktopHotKeyCenter> makeCenter()
    {
        auto center = std::make_unique<DesktopHotKeyCenter>(bus.connect(QStringLiteral("program")),
                                                            [this](const QString &line) { log.append(line); });
        center->onAction = [this](HotKeyAction action) { fired.append(action); };
        return center;
    }

    DBusSession bus;
    QStringList log;
    QList<HotKeyAction> fired;
};

TEST_F(WaylandHotKeysTest, ThePortalBindsTheCombinationsAndItsActivationsStartTheActions)
{
    FakeShortcutsPortal portal(bus.connect(QStringLiteral("portal")), {QStringLiteral("7")});
    ASSERT_TRUE(portal.start());
    auto center = makeCenter();
    center->setKeys({{HotKeyAction::playPause, HotKey{f5, controlKey}}, {HotKeyAction::showWindow, HotKey{keyA, superKey | shiftKey}}});
    // The desktop answers later; nothing is known taken now.
    EXPECT_TRUE(center->apply().isEmpty());
    ASSERT_TRUE(PeerTools::waitFor([&] { return portal.bindings().size() == 1; }, patience)) << log.join(u'\n').toStdString();
    QList<FakeShortcutsPortal::Shortcut> asked = portal.bindings().first();
    ASSERT_EQ(asked.size(), 2);
    std::sort(asked.begin(), asked.end(), [](const auto &a, const auto &b) { return a.id < b.id; });
    EXPECT_EQ(asked[0].id, QStringLiteral("1"));
    EXPECT_EQ(asked[0].preferredTrigger, QStringLiteral("CTRL+F5"));
    EXPECT_EQ(asked[0].description, HotKeyActions::title(HotKeyAction::playPause));
    EXPECT_EQ(asked[1].id, QStringLiteral("7"));
    EXPECT_EQ(asked[1].preferredTrigger, QStringLiteral("SHIFT+LOGO+a"));
    // What the desktop declined is said once.
    ASSERT_TRUE(PeerTools::waitFor([&] { return !log.isEmpty(); }, patience));
    EXPECT_EQ(log, QStringList{QStringLiteral("Global keys: the desktop did not bind ") + HotKeyActions::title(HotKeyAction::showWindow)});

    portal.activate(QStringLiteral("1"));
    ASSERT_TRUE(PeerTools::waitFor([&] { return fired == QList<HotKeyAction>{HotKeyAction::playPause}; }, patience));

    // Not the portal, or not a shortcut of ours: nothing happens.
    QDBusConnection stranger = bus.connect(QStringLiteral("stranger"));
    QDBusMessage forged = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                                                     QStringLiteral("org.freedesktop.portal.GlobalShortcuts"), QStringLiteral("Activated"));
    forged << QVariant::fromValue(QDBusObjectPath(portal.sessions().last())) << QStringLiteral("1") << qulonglong(0) << QVariantMap();
    ASSERT_TRUE(stranger.send(forged));
    portal.activate(QStringLiteral("3"));
    portal.activate(QStringLiteral("not a number"));
    QTest::qWait(300);
    EXPECT_EQ(fired.size(), 1);

    // New bindings: a new session, the old one closed, and its shortcuts no longer act.
    const QString firstSession = portal.sessions().last();
    center->setKeys({{HotKeyAction::record, HotKey{f5, controlKey}}});
    EXPECT_TRUE(center->apply().isEmpty());
    ASSERT_TRUE(PeerTools::waitFor([&] { return portal.bindings().size() == 2; }, patience));
    EXPECT_TRUE(portal.closedSessions().contains(firstSession));
    EXPECT_EQ(portal.bindings().last().first().id, QStringLiteral("6"));
    portal.activate(QStringLiteral("6"));
    ASSERT_TRUE(PeerTools::waitFor([&] { return fired.size() == 2; }, patience));
    EXPECT_EQ(fired.last(), HotKeyAction::record);
}

TEST_F(WaylandHotKeysTest, WithoutThePortalsShortcutsTheDesktopHasNoGlobalKeysAndNothingIsTaken)
{
    for (const FakeShortcutsPortal::Lack &c : FakeShortcutsPortal::lacks()) {
        SCOPED_TRACE(c.name);
        log.clear();
        FakeShortcutsPortal portal(bus.connect(QStringLiteral("portal")), {}, c.offer.value_or(FakeShortcutsPortal::Offer::none));
        ASSERT_TRUE(!c.offer || portal.start());
        auto center = makeCenter();
        QList<QSet<HotKeyAction>> registered;
        center->onRegistered = [&](const QSet<HotKeyAction> &taken) { registered.append(taken); };
        center->setKeys({{HotKeyAction::playPause, HotKey{f5, controlKey}}, {HotKeyAction::record, HotKey{f5, shiftKey}}});
        // Not known yet: nothing is taken, and the desktop is not said to lack global keys.
        EXPECT_TRUE(center->apply().isEmpty());
        EXPECT_TRUE(center->isAvailable());
        ASSERT_TRUE(PeerTools::waitFor([&] { return !registered.isEmpty(); }, patience));
        EXPECT_EQ(registered, QList<QSet<HotKeyAction>>{QSet<HotKeyAction>{}});
        EXPECT_FALSE(center->isAvailable());
        EXPECT_EQ(center->backend(), GlobalShortcuts::Backend::none);
        EXPECT_TRUE(center->apply().isEmpty());
        EXPECT_TRUE(center->apply().isEmpty());
        ASSERT_EQ(log.size(), 1);
        EXPECT_EQ(log.first(), QStringLiteral("Global keys: this Wayland session's desktop portal offers no global shortcuts"));
    }
}

} // namespace
