/*
 * Runs two private X servers at once and checks that the environment they export nests like a
 * stack. The second start takes over DISPLAY, stopping the second hands it back to the first, and
 * leaving the scope restores what the process had before either started.
 */
#include "Support/PeerTools.h"
#include "Support/XvfbDisplay.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

TEST(XvfbDisplayPeer, StartsOnAFreeDisplayWithItsOwnCookieAndPutsTheEnvironmentBack)
{
    VELUMORA_SKIP_WITHOUT(XvfbDisplay::programs());
    const QByteArray displayBefore = qgetenv("DISPLAY");
    const QByteArray authorityBefore = qgetenv("XAUTHORITY");
    {
        XvfbDisplay first;
        // Declared after first and so destroyed before it: if an assertion returns early, the
        // environment is still unwound in the reverse order of the starts.
        XvfbDisplay second;
        const auto firstStarted = first.start(QSize(640, 480));
        ASSERT_TRUE(firstStarted) << firstStarted.error();
        const auto secondStarted = second.start(QSize(640, 480));
        ASSERT_TRUE(secondStarted) << secondStarted.error();
        EXPECT_TRUE(first.display().startsWith(u':'));
        EXPECT_NE(first.display(), second.display()) << "each server takes a display of its own";
        EXPECT_EQ(qgetenv("DISPLAY"), second.display().toUtf8());
        const QString authority = QString::fromLocal8Bit(qgetenv("XAUTHORITY"));
        QFile cookie(authority);
        ASSERT_TRUE(cookie.open(QIODevice::ReadOnly));
        EXPECT_TRUE(cookie.readAll().contains("MIT-MAGIC-COOKIE-1"));
        // The server listens on its local socket.
        const QString socket = QStringLiteral("/tmp/.X11-unix/X") + second.display().mid(1);
        // The path drops the colon: display ":5" is looked for at /tmp/.X11-unix/X5.
        EXPECT_TRUE(QFile::exists(socket)) << socket.toStdString();
        second.stop();
        EXPECT_EQ(qgetenv("DISPLAY"), first.display().toUtf8());
        EXPECT_TRUE(PeerTools::waitFor([&] { return !QFile::exists(socket); }, 5000)) << "stopping ends the server";
    }
    EXPECT_EQ(qgetenv("DISPLAY"), displayBefore);
    EXPECT_EQ(qgetenv("XAUTHORITY"), authorityBefore);
}

} // namespace
