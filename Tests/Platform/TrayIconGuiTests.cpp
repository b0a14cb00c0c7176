/*
 * Checks the tray icon's texts and symbols within this process, and its dealings with a real tray
 * through a child process. For the latter the fixture starts a session bus and an X server, and
 * this program runs itself again with a filter for the child test. An environment variable tells
 * the child which tray to expect. The parent plays the desktop's side over D-Bus and judges the
 * child by its exit code and output. The watcher must be registered before the child starts,
 * because the child looks for a tray at once.
 */
#include "Platform/TrayIcon.h"
#include "Support/DBusSession.h"
#include "Support/PeerProcess.h"
#include "Support/PeerTools.h"
#include "Support/QtPrinters.h"
#include "Support/TrayWatcher.h"

#include <QAction>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <iostream>

namespace {

// Set in a child run of this program: "available" when it should find a tray, "leaves" when it
// should find one that goes later, else "none".
constexpr char childVariable[] = "VELUMORA_TRAY_CHILD";

// Any icon that is not null will do where the tests need one; its looks are never checked.
QIcon square()
{
    QPixmap pixmap(22, 22);
    pixmap.fill(Qt::darkBlue);
    return QIcon(pixmap);
}

TEST(TrayIcon, ToolTipsAreNeverMarkup)
{
    const QString texts[] = {
        QStringLiteral("Radio Rock"),
        QStringLiteral("<b>Rock</b> & Roll"),
        QStringLiteral("<img src=\"http://example.invalid/x.png\">"),
        QStringLiteral("&lt;b&gt; &amp;"),
        QStringLiteral("<!DOCTYPE html><p>x</p>"),
        QStringLiteral("Станція <i>Київ</i>"),
    };
    for (const QString &text : texts) {
        // The texts cover plain words, tags, entities, a document type and letters beyond ASCII;
        // Qt must take none of the results for rich text.
        const QString shown = TrayIcon::plainForTray(text);
        EXPECT_FALSE(Qt::mightBeRichText(shown)) << text.toStdString();
        // It reads as it was written.
        QString visible = shown;
        // U+200B is a zero-width space. It may be put in to break up markup, and taking it out
        // must give back the original exactly.
        visible.remove(QChar(0x200B));
        EXPECT_EQ(visible, text);
    }
    TrayIcon icon;
    icon.setToolTip(QStringLiteral("<b>Rock</b>"));
    // The property returns the text as it was set, not the form made for the tray.
    EXPECT_EQ(icon.toolTip(), QStringLiteral("<b>Rock</b>"));
}

TEST(TrayIcon, SymbolsComeFromTheGivenTable)
{
    TrayIcon icon;
    QStringList asked;
    // Records each request and answers "unknown" with a null icon, the case of a symbol that has
    // no picture.
    icon.iconForSymbol = [&](const QString &symbol) {
        asked << symbol;
        return symbol == QLatin1String("unknown") ? QIcon() : square();
    };
    icon.setSymbol(QStringLiteral("radio"));
    EXPECT_EQ(icon.symbol(), QStringLiteral("radio"));
    icon.setSymbol(QStringLiteral("dot.radiowaves.left.and.right"));
    EXPECT_EQ(icon.symbol(), QStringLiteral("dot.radiowaves.left.and.right"));
    // A name without an icon leaves the one shown.
    icon.setSymbol(QStringLiteral("unknown"));
    EXPECT_EQ(icon.symbol(), QStringLiteral("dot.radiowaves.left.and.right"));
    // Each setSymbol asks the table once, also when the answer is a null icon.
    EXPECT_EQ(asked, (QStringList{QStringLiteral("radio"), QStringLiteral("dot.radiowaves.left.and.right"), QStringLiteral("unknown")}));
    icon.setIcon(square());
    // An icon set directly belongs to no symbol, so the remembered name is cleared.
    EXPECT_EQ(icon.symbol(), QString());
}

TEST(TrayIcon, NoTrayWithoutADesktop)
{
    // The offscreen platform of these tests has no tray at all.
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        GTEST_SKIP() << "runs on the offscreen platform";
    EXPECT_FALSE(TrayIcon::isAvailable());
}

// A private X server and session bus, and this program run again as a tray client on both.
class TrayHost : public testing::Test {
protected:
    // A fatal failure or a skip in here keeps the test body from running, so the tests can rely on
    // both servers being up.
    void SetUp() override
    {
        VELUMORA_SKIP_WITHOUT((QStringList{QStringLiteral("dbus-daemon"), QStringLiteral("Xvfb")}));
        auto started = bus.start();
        ASSERT_TRUE(started) << started.error().message.toStdString();
        ASSERT_TRUE(folder.isValid());
        const QString displayFile = folder.filePath(QStringLiteral("display"));
        PeerProcess::Options options;
        // Xvfb picks a free display itself and, told so by -displayfd 1, writes its number to
        // standard output, which goes to this file. No fixed number can clash with another server.
        options.standardOutputFile = displayFile;
        auto xStarted = xServer.start(PeerTools::findProgram(QStringLiteral("Xvfb")),
                                      {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                                       QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                                       QStringLiteral("640x480x24")},
                                      options);
        ASSERT_TRUE(xStarted) << xStarted.error().message.toStdString();
        // The file stays empty until the server is ready, so the first text in it also means that
        // clients may connect. A line of "99" is trimmed here and becomes DISPLAY=:99 in
        // startChild().
        ASSERT_TRUE(PeerTools::waitFor([&] {
            QFile file(displayFile);
            if (!file.open(QIODevice::ReadOnly))
                return false;
            display = QString::fromLatin1(file.readAll()).trimmed();
            return !display.isEmpty();
        }, 15000)) << xServer.describe().toStdString();
    }

    // Serves the watcher from this process on a bus connection of its own. Call it before
    // startChild().
    void registerWatcher(TrayWatcher &watcher)
    {
        host = bus.connect(QStringLiteral("tray-host"));
        ASSERT_TRUE(watcher.serveOn(host));
    }

    // Runs this same program with just the child test selected. Returns null if it can't be
    // started, which callers check before using it.
    std::unique_ptr<PeerProcess> startChild(const char *expectation)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QLatin1String(childVariable), QLatin1String(expectation));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + display);
        // The generic desktop: no desktop's own theme decides about the tray.
        environment.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
        environment.remove(QStringLiteral("QT_QPA_PLATFORMTHEME"));
        auto child = std::make_unique<PeerProcess>(QStringLiteral("tray client"));
        PeerProcess::Options options;
        options.environment = environment;
        if (!child->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=TrayIconChild.*")}, options))
            return nullptr;
        return child;
    }

    // The exit code alone is not enough, since a GoogleTest run whose test was skipped also ends
    // with 0. The OK line is printed just for a test that ran and passed.
    static bool endsWell(PeerProcess &child)
    {
        // Ended with success, having run its test rather than skipped it.
        return PeerTools::waitFor([&] { return !child.isRunning(); }, 15000) && child.exitCode() == 0
            && child.output().contains("[       OK ] TrayIconChild.");
    }

    // Members go in reverse order: the connection first, then the X server, then the folder that
    // holds its output file, and the bus last.
    DBusSession bus;
    QTemporaryDir folder;
    PeerProcess xServer{QStringLiteral("Xvfb")};
    QString display;
    // A placeholder, as QDBusConnection has no default constructor; registerWatcher() puts the
    // real connection here.
    QDBusConnection host{QString()};
};

TEST_F(TrayHost, AWatcherWithAHostMakesTheTrayAvailable)
{
    TrayWatcher watcher(true);
    registerWatcher(watcher);
    auto child = startChild("available");
    ASSERT_TRUE(child);
    // The icon shows itself to the watcher...
    ASSERT_TRUE(PeerTools::waitFor([&] { return !watcher.items().isEmpty() || !child->isRunning(); }, 15000))
        << child->describe().toStdString();
    // The wait above also ends when the child dies early. This tells the two apart and protects
    // first() below.
    ASSERT_FALSE(watcher.items().isEmpty()) << child->describe().toStdString();
    const QString item = watcher.items().first();

    // ...with its tool tip as plain text and its menu,
    auto property = [&](const char *name) {
        QDBusMessage get = QDBusMessage::createMethodCall(item, QStringLiteral("/StatusNotifierItem"),
                                                          QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        get << QStringLiteral("org.kde.StatusNotifierItem") << QLatin1String(name);
        // BlockWithGui keeps this process's event loop turning during the call. The watcher lives
        // here, so a child that asks it something meanwhile still gets its answer instead of both
        // sides waiting for each other.
        const QDBusMessage reply = host.call(get, QDBus::BlockWithGui, 5000);
        // An error reply has no such argument or value, so a failed call yields an empty variant
        // and the comparisons below fail.
        return reply.arguments().value(0).value<QDBusVariant>().variant();
    };
    // The tool tip is a structure of icon name, list of pictures, title and subtitle. D-Bus
    // arguments can be read just in order, so the pictures have to be stepped through to reach the
    // title.
    const QDBusArgument toolTip = property("ToolTip").value<QDBusArgument>();
    QString iconName, title, subTitle;
    toolTip.beginStructure();
    toolTip >> iconName;
    toolTip.beginArray();
    while (!toolTip.atEnd()) {
        int width = 0, height = 0;
        QByteArray pixels;
        toolTip.beginStructure();
        toolTip >> width >> height >> pixels;
        toolTip.endStructure();
    }
    toolTip.endArray();
    toolTip >> title >> subTitle;
    toolTip.endStructure();
    EXPECT_EQ(title, TrayIcon::plainForTray(QStringLiteral("<b>Rock</b> & Roll")));
    EXPECT_EQ(property("Menu").value<QDBusObjectPath>().path(), QStringLiteral("/MenuBar"));

    // ...and a click on it reaches the program, which then ends.
    QDBusMessage activate = QDBusMessage::createMethodCall(item, QStringLiteral("/StatusNotifierItem"),
                                                           QStringLiteral("org.kde.StatusNotifierItem"), QStringLiteral("Activate"));
    // Activate takes the screen position of the click, x and y.
    activate << 10 << 20;
    host.call(activate, QDBus::BlockWithGui, 5000);
    EXPECT_TRUE(endsWell(*child)) << child->describe().toStdString();
}

TEST_F(TrayHost, AWatcherWithoutAHostIsNoTray)
{
    // The watcher answers on the bus but reports no host, so nothing would display an icon.
    TrayWatcher watcher(false);
    registerWatcher(watcher);
    auto child = startChild("none");
    ASSERT_TRUE(child);
    EXPECT_TRUE(endsWell(*child)) << child->describe().toStdString();
}

TEST_F(TrayHost, NoWatcherIsNoTray)
{
    // A bare X server has no tray manager either.
    auto child = startChild("none");
    ASSERT_TRUE(child);
    EXPECT_TRUE(endsWell(*child)) << child->describe().toStdString();
}

// The host that goes is followed: the program does not ask the watcher each time, which froze it
// while the watcher waited on the program.
TEST_F(TrayHost, AHostThatGoesLaterIsNoTrayAnyMore)
{
    TrayWatcher watcher(true);
    registerWatcher(watcher);
    auto child = startChild("leaves");
    ASSERT_TRUE(child);
    // The host may go only after the child has seen the tray; earlier, the child's first check
    // would fail.
    ASSERT_TRUE(child->waitForOutput("tray found", 15000)) << child->describe().toStdString();
    watcher.setHostRegistered(host, false);
    EXPECT_TRUE(endsWell(*child)) << child->describe().toStdString();
}

// Run only as the child of the tests above.
TEST(TrayIconChild, FindsTheTrayItsParentPrepared)
{
    // In an ordinary run of the whole program the variable is missing and the test steps aside.
    if (!qEnvironmentVariableIsSet(childVariable))
        GTEST_SKIP() << "runs only as the tray client of another test";
    const QString expectation = qEnvironmentVariable(childVariable);
    const bool expected = expectation != QLatin1String("none");
    ASSERT_EQ(TrayIcon::isAvailable(), expected);
    if (expectation == QLatin1String("leaves")) {
        // std::endl flushes, which the parent needs, as it waits for this line while the child
        // goes on running.
        std::cout << "tray found" << std::endl;
        // The wait runs the event loop, through which news of the host's leaving arrives.
        EXPECT_TRUE(QTest::qWaitFor([] { return !TrayIcon::isAvailable(); }, 15000));
        return;
    }
    if (!expected)
        return;
    TrayIcon icon;
    icon.iconForSymbol = [](const QString &) { return square(); };
    icon.setSymbol(QStringLiteral("radio"));
    icon.setToolTip(QStringLiteral("<b>Rock</b> & Roll"));
    QAction quit(QStringLiteral("Quit"));
    icon.setMenuActions({&quit});
    // Set up before the icon shows, so that even an immediate click is counted.
    QSignalSpy clicks(&icon, &TrayIcon::clicked);
    icon.show();
    EXPECT_TRUE(icon.isVisible());
    // While it waits, the event loop also answers the parent's questions about the tool tip and
    // menu. Without a click within 10 seconds the child fails, and the parent's test with it.
    EXPECT_TRUE(clicks.wait(10000));
}

} // namespace

