// Where the tray panel opens, as a table: under the tray icon, else at the pointer, always on the
// screen.
#include "Velumora/Views/TrayPanelPlacement.h"

#include <gtest/gtest.h>

namespace {

TEST(TrayPanelPlacement, UnderTheIconElseAtThePointerAlwaysOnScreen)
{
    const QRect screen(0, 0, 1920, 1080);
    const QSize panel(320, 500);
    struct Case {
        QRect icon;
        QPoint cursor;
        QPoint expected;
        const char *what;
    };
    const Case cases[] = {
        {QRect(1000, 0, 24, 24), QPoint(5, 5), QPoint(851, 28), "centred under an icon at the top"},
        {QRect(1000, 1056, 24, 24), QPoint(5, 5), QPoint(851, 552), "above an icon at the bottom"},
        {QRect(1900, 0, 20, 24), QPoint(5, 5), QPoint(1600, 28), "kept inside the right edge"},
        {QRect(), QPoint(700, 10), QPoint(540, 15), "at the pointer without an icon"},
        {QRect(), QPoint(10, 1070), QPoint(0, 566), "at the pointer near the bottom-left corner"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TrayPanelPlacement::position(c.icon, c.cursor, panel, screen), c.expected) << c.what;
    // A panel taller than the screen starts at its top.
    EXPECT_EQ(TrayPanelPlacement::position(QRect(100, 0, 24, 24), {}, QSize(320, 2000), screen).y(), 0);
}

} // namespace
