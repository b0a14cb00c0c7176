// The appearance over a stand-in desktop portal on a private bus, with a real application palette.
#include "Support/DBusSession.h"
#include "Support/FakeDesktopPortal.h"
#include "Support/PeerTools.h"
#include "Velumora/Views/Appearance.h"

#include <QGuiApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

constexpr int timeoutMs = 10000;
const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString interfaceGroup = QStringLiteral("org.gnome.desktop.interface");

bool paletteIsDark()
{
    return QGuiApplication::palette().color(QPalette::Window).lightnessF() < 0.5;
}

TEST(AppearanceWithPortal, TheDesktopsSchemeReachesThePaletteAndGoesBack)
{
    VELUMORA_SKIP_WITHOUT(DBusSession::programs());
    QPalette light = Appearance::palette(false, QGuiApplication::palette());
    light.setColor(QPalette::Window, QColor(0xfa, 0xf0, 0xe6)); // the desktop's own light palette
    QGuiApplication::setPalette(light);

    DBusSession session;
    const auto started = session.start();
    ASSERT_TRUE(started) << started.error();
    FakeDesktopPortal portal(session.connect(QStringLiteral("portal")));
    ASSERT_TRUE(portal.start());
    portal.set(appearanceGroup, QStringLiteral("color-scheme"), QVariant::fromValue(uint(1)));
    portal.set(interfaceGroup, QStringLiteral("enable-animations"), true);

    Appearance appearance(std::make_unique<DesktopAppearance>(session.connect(QStringLiteral("client"))));
    appearance.setOwnReduceMotion(true);
    EXPECT_FALSE(appearance.dark()) << "the palette decides until the portal answers";
    EXPECT_TRUE(appearance.reduceMotion());
    ASSERT_TRUE(PeerTools::waitFor([&] { return appearance.dark() && !appearance.reduceMotion(); }, timeoutMs));
    EXPECT_TRUE(paletteIsDark()) << "controls follow the desktop's dark scheme too";

    // Back to light: the palette the program was given returns, not one of ours.
    portal.change(appearanceGroup, QStringLiteral("color-scheme"), QVariant::fromValue(uint(2)));
    ASSERT_TRUE(PeerTools::waitFor([&] { return !appearance.dark(); }, timeoutMs));
    EXPECT_EQ(QGuiApplication::palette().color(QPalette::Window), QColor(0xfa, 0xf0, 0xe6));

    // No preference: the palette's lightness decides, and nothing is replaced.
    portal.change(appearanceGroup, QStringLiteral("color-scheme"), QVariant::fromValue(uint(0)));
    PeerTools::waitFor([] { return false; }, 200);
    EXPECT_FALSE(appearance.dark());
    EXPECT_EQ(QGuiApplication::palette().color(QPalette::Window), QColor(0xfa, 0xf0, 0xe6));

    // The desktop turns animations off: less motion, whatever our own setting says.
    appearance.setOwnReduceMotion(false);
    portal.change(interfaceGroup, QStringLiteral("enable-animations"), false);
    ASSERT_TRUE(PeerTools::waitFor([&] { return appearance.reduceMotion(); }, timeoutMs));

    // A dark palette given by a platform theme: dark without any portal answer.
    QGuiApplication::setPalette(Appearance::palette(true, light));
    EXPECT_TRUE(appearance.dark());
    QGuiApplication::setPalette(light);
    EXPECT_FALSE(appearance.dark());
}

} // namespace
