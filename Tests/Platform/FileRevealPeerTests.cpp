// Showing a file in the file manager against a file manager of our own on a private bus: the
// call it gets names the file as an encoded URI; without one, or when it fails, the file's folder
// is opened instead.

#include "Platform/FileReveal.h"

#include "Support/DBusSession.h"
#include "Support/PeerTools.h"
#include "Support/QtPrinters.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QObject>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Answers ShowItems on the bus under the interface name given in the class info. QDBusContext
// gives the slot access to the call being served, which it needs to reply with an error.
class StandInFileManager : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    // One entry for each accepted call, holding the URIs of that call.
    QList<QStringList> shown;
    bool refuse = false;

public Q_SLOTS:
    // The slot's name and its parameter types, a string list and a string, form the D-Bus
    // signature, so changing either would make the call miss it.
    void ShowItems(const QStringList &uris, const QString &startupId)
    {
        (void)startupId;
        if (refuse) {
            // The error reply takes the place of the normal one, and returning here keeps a
            // refused call out of the list.
            sendErrorReply(QDBusError::AccessDenied, QStringLiteral("not now"));
            return;
        }
        shown.append(uris);
    }
};

// What one reveal led to. The outcome stays empty until the callback has run, which is what the
// waits below look for.
struct Reveal {
    std::optional<FileReveal::Outcome> outcome;
    QString why;
    QList<QUrl> opened;
};

TEST(FileReveal, TheFileManagerShowsTheFileOrItsFolderIsOpened)
{
    VELUMORA_SKIP_WITHOUT(DBusSession::programs());
    DBusSession bus;
    const auto started = bus.start();
    ASSERT_TRUE(started) << started.error();
    // Chosen for characters that a URI must escape: Cyrillic letters, spaces, a # that would start
    // a fragment and a % that would start an escape.
    const QString file = QStringLiteral("/srv/Записи/Радіо #1/09.05 a b%.mp3");

    // No file manager on the bus: the folder opens instead.
    Reveal none;
    // The function passed in stands for opening a folder, and its return value says whether that
    // worked. Nothing is really opened, so the path need not exist.
    FileReveal alone(bus.connect(QStringLiteral("client-alone")), [&none](const QUrl &folder) {
        none.opened.append(folder);
        return true;
    });
    alone.reveal(file, [&none](FileReveal::Outcome outcome, const QString &why) {
        none.outcome = outcome;
        none.why = why;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return none.outcome.has_value(); }, 10000));
    EXPECT_EQ(*none.outcome, FileReveal::Outcome::folderOpened);
    // The URL handed over is that of the containing folder, without the file name.
    EXPECT_EQ(none.opened, QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/srv/Записи/Радіо #1"))});
    EXPECT_TRUE(none.why.contains(QStringLiteral("did not answer"))) << none.why.toStdString();

    // The service is registered after the first reveal, which therefore found nobody to answer.
    QDBusConnection managerBus = bus.connect(QStringLiteral("file-manager"));
    StandInFileManager manager;
    ASSERT_TRUE(managerBus.registerService(QLatin1String(FileReveal::service)));
    ASSERT_TRUE(managerBus.registerObject(QLatin1String(FileReveal::path), &manager, QDBusConnection::ExportAllSlots));

    Reveal shown;
    FileReveal reveal(bus.connect(QStringLiteral("client")), [&shown](const QUrl &folder) {
        shown.opened.append(folder);
        return true;
    });
    reveal.reveal(file, [&shown](FileReveal::Outcome outcome, const QString &) { shown.outcome = outcome; });
    // The manager and the client share this thread, so the wait has to run the event loop that
    // delivers the call to one and the reply to the other.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.outcome.has_value(); }, 10000));
    EXPECT_EQ(*shown.outcome, FileReveal::Outcome::shown);
    ASSERT_EQ(manager.shown.size(), 1);
    ASSERT_EQ(manager.shown.first().size(), 1);
    EXPECT_EQ(QUrl(manager.shown.first().first()).toLocalFile(), file);
    // The raw text is checked too, as QUrl would also accept an unescaped path. The first letter
    // of the folder, U+0417, is D0 97 in UTF-8 and so becomes %D0%97.
    EXPECT_TRUE(manager.shown.first().first().startsWith(QStringLiteral("file:///srv/%D0%97"))) << manager.shown.first().first().toStdString();
    EXPECT_TRUE(shown.opened.isEmpty());

    // One that refuses: the folder again, and nothing that opens it either is a failure.
    manager.refuse = true;
    Reveal refused;
    // Returning false means that the folder could not be opened either, which turns the fallback
    // into a failure.
    FileReveal failing(bus.connect(QStringLiteral("client-refused")), [&refused](const QUrl &folder) {
        refused.opened.append(folder);
        return false;
    });
    failing.reveal(file, [&refused](FileReveal::Outcome outcome, const QString &why) {
        refused.outcome = outcome;
        refused.why = why;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return refused.outcome.has_value(); }, 10000));
    EXPECT_EQ(*refused.outcome, FileReveal::Outcome::failed);
    EXPECT_EQ(refused.opened.size(), 1);
    // The reason passed on contains the D-Bus error name that the manager replied with.
    EXPECT_TRUE(refused.why.contains(QStringLiteral("AccessDenied"))) << refused.why.toStdString();
}

} // namespace

#include "FileRevealPeerTests.moc"
