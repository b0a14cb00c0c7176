// The portal's appearance settings over a private session bus, with a stand-in portal that
// answers Read the way xdg-desktop-portal does (a variant inside a variant) and sends
// SettingChanged.
#include "Platform/DesktopAppearance.h"
#include "Support/DBusSession.h"
#include "Support/FakeDesktopPortal.h"
#include "Support/PeerTools.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// An upper limit for waits that are expected to succeed, in milliseconds.
constexpr int timeoutMs = 10000;

// Puts the portal and the client on separate connections of one private bus, so settings and
// signals travel through real D-Bus messages and the desktop's own portal plays no part.
class DesktopAppearancePeer : public testing::Test {
protected:
    void SetUp() override
    {
        VELUMORA_SKIP_WITHOUT(DBusSession::programs());
        const auto started = m_session.start();
        // A fatal failure during SetUp keeps the test body from running, so the bodies can rely on
        // a working bus and portal.
        ASSERT_TRUE(started) << started.error();
        portal = std::make_unique<FakeDesktopPortal>(m_session.connect(QStringLiteral("portal")));
        ASSERT_TRUE(portal->start());
        client = m_session.connect(QStringLiteral("client"));
    }

    // Declared first and so destroyed last, after the portal and the client connection that use
    // its bus.
    DBusSession m_session;
    std::unique_ptr<FakeDesktopPortal> portal;
    // QDBusConnection has no default constructor. This unconnected placeholder stands until SetUp
    // assigns the real connection.
    QDBusConnection client{QStringLiteral("none")};
};

TEST_F(DesktopAppearancePeer, ReadsTheSchemeAndAnimationsAndFollowsChanges)
{
    // Settings are stored before the client object exists, so its first reads find them. The value
    // is a uint because D-Bus keeps signed and unsigned integers apart.
    portal->set(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), QVariant::fromValue(uint(1)));
    portal->set(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations"), false);
    DesktopAppearance appearance(client);
    EXPECT_FALSE(appearance.colorScheme()) << "unknown until the portal answers";
    // Both getters return optionals, so this waits for answers to arrive, not for true values:
    // animations are set to false here and still end the wait.
    ASSERT_TRUE(PeerTools::waitFor([&] { return appearance.colorScheme() && appearance.animationsEnabled(); },
                                   timeoutMs));
    EXPECT_EQ(appearance.colorScheme(), DesktopAppearance::ColorScheme::dark);
    EXPECT_EQ(appearance.animationsEnabled(), false);

    // The spy starts after the first answers are in, so it counts nothing but the changes that
    // follow.
    QSignalSpy changed(&appearance, &DesktopAppearance::changed);
    portal->change(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"),
                   QVariant::fromValue(uint(2)));
    ASSERT_TRUE(changed.wait(timeoutMs));
    EXPECT_EQ(appearance.colorScheme(), DesktopAppearance::ColorScheme::light);

    // Settings of no interest change nothing.
    portal->change(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("font-name"), QStringLiteral("Sans 11"));
    portal->change(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations"), true);
    ASSERT_TRUE(changed.wait(timeoutMs));
    // One signal for the scheme and one for the animations. Had the font name raised one too,
    // either this count would be 3, or the wait would have ended early with the animations still
    // false below.
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(appearance.animationsEnabled(), true);
}

TEST_F(DesktopAppearancePeer, SingleWrappedAnswersAndMissingSettings)
{
    // Sends the value in a single variant, the other form that the client has to unwrap.
    portal->doubleWrapped = false;
    portal->set(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), QVariant::fromValue(uint(0)));
    DesktopAppearance appearance(client);
    ASSERT_TRUE(PeerTools::waitFor([&] { return appearance.colorScheme().has_value(); }, timeoutMs));
    // The portal's 0 is an answer in its own right, different from the empty optional that means
    // no answer.
    EXPECT_EQ(appearance.colorScheme(), DesktopAppearance::ColorScheme::noPreference);
    // The portal has no animations setting: it stays unknown.
    PeerTools::waitFor([] { return false; }, 200);
    // This checks that the optional is empty. A known value of false would fail here, unlike the
    // comparison with false in the test above.
    EXPECT_FALSE(appearance.animationsEnabled());
}

// The fixture is not used because its SetUp would start a portal; this bus has none.
TEST(DesktopAppearance, NoPortalLeavesEverythingUnknown)
{
    VELUMORA_SKIP_WITHOUT(DBusSession::programs());
    DBusSession session;
    const auto started = session.start();
    ASSERT_TRUE(started) << started.error();
    DesktopAppearance appearance(session.connect(QStringLiteral("alone")));
    PeerTools::waitFor([] { return false; }, 300);
    EXPECT_FALSE(appearance.colorScheme());
    EXPECT_FALSE(appearance.animationsEnabled());
}

TEST(DesktopAppearance, PortalNumbersOfTheScheme)
{
    EXPECT_EQ(DesktopAppearance::schemeFromPortal(0), DesktopAppearance::ColorScheme::noPreference);
    EXPECT_EQ(DesktopAppearance::schemeFromPortal(1), DesktopAppearance::ColorScheme::dark);
    EXPECT_EQ(DesktopAppearance::schemeFromPortal(2), DesktopAppearance::ColorScheme::light);
    // A number outside 0 to 2 counts as no preference, so a value added to the portal later does
    // not break the client.
    EXPECT_EQ(DesktopAppearance::schemeFromPortal(7), DesktopAppearance::ColorScheme::noPreference);
}

} // namespace

