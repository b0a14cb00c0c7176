/*
 * Checks that one running instance holds a name and that later starts pass their arguments and
 * launcher's token to it and end. Two channels carry this: the session bus and, where the bus is
 * absent or refuses the name, a local socket in a private runtime folder. Several instances live
 * on one thread here, so waiting must run events or the receiving side could not answer. Two tests
 * also start this program again as a child, which runs only SingleInstanceChild. The first
 * instance has to be started before the later ones for the roles to come out as expected.
 */
#include "Platform/SingleInstance.h"
#include "Platform/WindowActivation.h"
#include "Support/DBusSession.h"
#include "Support/PeerProcess.h"
#include "Support/PeerTools.h"
#include "Support/QtPrinters.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFileInfo>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Set in a child run of this program: the arguments it hands over, one per line.
constexpr char childVariable[] = "VELUMORA_SINGLE_INSTANCE_CHILD";
// The name is claimed on the bus and is also the file name of the socket in the runtime folder.
const QString busName = QStringLiteral("org.velumora.Velumora");

// One instance with what it heard.
struct Instance {
    // Both callbacks hold this, so an Instance must stay where it was made. They are set before
    // start, so nothing handed over is missed.
    explicit Instance(SingleInstance::Options options) : instance(std::move(options))
    {
        instance.onArguments = [this](const SingleInstance::Handover &handed) {
            received << handed.arguments;
            tokens << handed.activationToken;
        };
        instance.onLog = [this](const QString &line) { log << line; };
    }
    SingleInstance instance;
    QList<QStringList> received;
    QStringList tokens; // one per hand-over
    QStringList log;
};

SingleInstance::Options onBus(const QDBusConnection &connection)
{
    SingleInstance::Options options;
    options.name = busName;
    options.bus = connection;
    return options;
}

SingleInstance::Options onSocket(const QString &runtimeFolder)
{
    SingleInstance::Options options;
    options.name = busName;
    options.runtimeFolder = runtimeFolder;
    return options;
}

// Gives the file type along with the permission bits, so callers mask with 0777 or ask S_ISSOCK.
// lstat looks at a link itself, and a missing entry gives 0.
mode_t modeOf(const QString &path)
{
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return 0;
    return status.st_mode;
}

// This test program run once more as a later start, with the given environment.
std::unique_ptr<PeerProcess> startChild(const QStringList &arguments, QProcessEnvironment environment)
{
    // Arguments are joined by line breaks and split again in the child, so one argument must not
    // contain a line break.
    environment.insert(QLatin1String(childVariable), arguments.join(QLatin1Char('\n')));
    auto child = std::make_unique<PeerProcess>(QStringLiteral("second start"));
    PeerProcess::Options options;
    options.environment = environment;
    // The filter limits the child to the one test that acts as the second start; without it the
    // child would run the whole suite and start children itself.
    if (!child->start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--gtest_filter=SingleInstanceChild.HandsOverAndEnds")}, options))
        return nullptr;
    return child;
}

// A frame as the local socket carries it: a 4-byte big-endian length (as given) and the body.
QByteArray framed(const QByteArray &body, quint32 size)
{
    QByteArray header(4, '\0');
    // The size is passed apart from the body so that a test can send a false one. A 5-byte body
    // with its true size begins with 00 00 00 05.
    qToBigEndian(size, header.data());
    return header + body;
}

// Sends raw bytes to the instance's socket as another start would; what it answered before it
// hung up.
QByteArray sendOnSocket(const QString &path, const QByteArray &bytes)
{
    QLocalSocket socket;
    socket.connectToServer(path);
    // The instance that reads and answers lives in this same thread, so the waits here have to run
    // its events.
    EXPECT_TRUE(PeerTools::waitFor([&] { return socket.state() == QLocalSocket::ConnectedState; }, 2000));
    socket.write(bytes);
    socket.flush();
    // The instance hangs up after an answer as well as after a refusal. An empty result therefore
    // means refused, and a single byte 1 means taken.
    PeerTools::waitFor([&] { return socket.state() == QLocalSocket::UnconnectedState; }, 2000);
    return socket.readAll();
}

const QStringList handedArguments{QStringLiteral("velumora://play?station=abc"), QStringLiteral("velumora://toggle")};

// Each test gets a session bus of its own, so no instance of the desktop or of another test holds
// the name.
class SingleInstanceOnBus : public testing::Test {
protected:
    void SetUp() override
    {
        VELUMORA_SKIP_WITHOUT(DBusSession::programs());
        auto started = bus.start();
        ASSERT_TRUE(started) << started.error().message.toStdString();
    }
    DBusSession bus;
};

TEST_F(SingleInstanceOnBus, ASecondStartHandsItsArgumentsToTheFirst)
{
    // Instances of one process need separate connections: a bus name belongs to a connection, so
    // on a shared one the second start would already own it.
    Instance first(onBus(bus.connect(QStringLiteral("first"))));
    ASSERT_EQ(first.instance.start({}), SingleInstance::Role::first);
    EXPECT_EQ(first.instance.channel(), SingleInstance::Channel::sessionBus);

    Instance second(onBus(bus.connect(QStringLiteral("second"))));
    EXPECT_EQ(second.instance.start(handedArguments), SingleInstance::Role::handedOver);
    // The bus brings the arguments through the first one's event loop, so they may arrive after
    // start has returned in the second.
    ASSERT_TRUE(PeerTools::waitFor([&] { return !first.received.isEmpty(); }, 2000));
    EXPECT_EQ(first.received, QList<QStringList>{handedArguments});
    EXPECT_TRUE(second.received.isEmpty());
    // Every argument taken is logged.
    EXPECT_TRUE(first.log.filter(QStringLiteral("accepted \"velumora://play?station=abc\"")).size() == 1) << first.log.join('\n').toStdString();
    EXPECT_TRUE(first.log.filter(QStringLiteral("accepted \"velumora://toggle\"")).size() == 1);

    // A start without arguments still reaches the first, which raises its window.
    Instance third(onBus(bus.connect(QStringLiteral("third"))));
    EXPECT_EQ(third.instance.start({}), SingleInstance::Role::handedOver);
    ASSERT_TRUE(PeerTools::waitFor([&] { return first.received.size() == 2; }, 2000));
    EXPECT_EQ(first.received.last(), QStringList());
}

// A claim takes the name when it is free, and otherwise hands the running instance nothing: no
// window of it comes forward.
TEST_F(SingleInstanceOnBus, AClaimTakesAFreeNameAndLeavesARunningInstanceAlone)
{
    Instance claimant(onBus(bus.connect(QStringLiteral("claimant"))));
    // claim takes the name without a hand-over in either direction, so it answers yes or no
    // instead of a role.
    ASSERT_TRUE(claimant.instance.claim()) << claimant.log.join('\n').toStdString();
    // While it holds the name, a later start of the program hands over to it and ends.
    Instance later(onBus(bus.connect(QStringLiteral("later"))));
    EXPECT_EQ(later.instance.start({}), SingleInstance::Role::handedOver);

    Instance second(onBus(bus.connect(QStringLiteral("second"))));
    EXPECT_FALSE(second.instance.claim());
    // Nothing is expected to come, so there is nothing to wait for; 200 ms gives a mistaken
    // hand-over time to show up.
    QTest::qWait(200);
    EXPECT_EQ(claimant.received, QList<QStringList>{QStringList()}) << "the later start's, never the second claim's";
}

// The program takes its receiver only once it is ready; a later start that comes before that
// (while the first one still starts up) is kept and handed over then, in order.
TEST_F(SingleInstanceOnBus, AHandOverBeforeTheReceiverIsSetIsKeptForIt)
{
    // A bare SingleInstance here, as the Instance helper sets its receiver at once.
    SingleInstance first(onBus(bus.connect(QStringLiteral("first"))));
    ASSERT_EQ(first.start({}), SingleInstance::Role::first);
    Instance second(onBus(bus.connect(QStringLiteral("second"))));
    EXPECT_EQ(second.instance.start(handedArguments), SingleInstance::Role::handedOver);
    Instance third(onBus(bus.connect(QStringLiteral("third"))));
    EXPECT_EQ(third.instance.start({}), SingleInstance::Role::handedOver);
    // Runs events while no receiver is set, so both hand-overs reach the first instance in that
    // state.
    QTest::qWait(50);

    QList<QStringList> received;
    first.setReceiver([&](const SingleInstance::Handover &handed) { received << handed.arguments; });
    ASSERT_TRUE(PeerTools::waitFor([&] { return received.size() == 2; }, 2000));
    EXPECT_EQ(received, (QList<QStringList>{handedArguments, QStringList()}));

    Instance fourth(onBus(bus.connect(QStringLiteral("fourth"))));
    EXPECT_EQ(fourth.instance.start({QStringLiteral("velumora://open")}), SingleInstance::Role::handedOver);
    ASSERT_TRUE(PeerTools::waitFor([&] { return received.size() == 3; }, 2000));
    EXPECT_EQ(received.last(), QStringList{QStringLiteral("velumora://open")});
}

TEST_F(SingleInstanceOnBus, TheNameIsFreeAgainWhenTheFirstEnds)
{
    // A connection apart from the first instance's asks the bus itself who holds the name.
    QDBusConnection watcher = bus.connect(QStringLiteral("watcher"));
    {
        Instance first(onBus(bus.connect(QStringLiteral("first"))));
        ASSERT_EQ(first.instance.start({}), SingleInstance::Role::first);
        EXPECT_TRUE(watcher.interface()->isServiceRegistered(busName).value());
    }
    // Asked right after the destructor, without running events: the name has to be given up by the
    // time it returns.
    EXPECT_FALSE(watcher.interface()->isServiceRegistered(busName).value());
    Instance next(onBus(bus.connect(QStringLiteral("next"))));
    EXPECT_EQ(next.instance.start({}), SingleInstance::Role::first);
}

TEST_F(SingleInstanceOnBus, TheObjectTakesOnlyAListOfTextsWithinTheLimits)
{
    Instance first(onBus(bus.connect(QStringLiteral("first"))));
    ASSERT_EQ(first.instance.start({}), SingleInstance::Role::first);
    QDBusConnection caller = bus.connect(QStringLiteral("caller"));
    auto call = [&](const QVariant &argument) {
        QDBusMessage message = QDBusMessage::createMethodCall(busName, QLatin1String(SingleInstance::objectPath),
                                                              QLatin1String(SingleInstance::interface),
                                                              QLatin1String(SingleInstance::method));
        message << argument;
        // BlockWithGui runs events while it waits, which the instance in this same thread needs in
        // order to answer. A plain block would end in the timeout.
        return caller.call(message, QDBus::BlockWithGui, 2000);
    };
    EXPECT_EQ(call(QVariant(QStringLiteral("velumora://toggle"))).type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(call(QVariant(42)).type(), QDBusMessage::ErrorMessage);
    QStringList tooMany;
    // Counts to the limit inclusive, so the list is one longer than allowed.
    for (int i = 0; i <= SingleInstance::maxArguments; ++i)
        tooMany << QStringLiteral("velumora://toggle");
    const QDBusMessage refused = call(QVariant(tooMany));
    EXPECT_EQ(refused.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(refused.errorName(), QStringLiteral("org.freedesktop.DBus.Error.LimitsExceeded"));
    EXPECT_EQ(call(QVariant(QStringList{QStringLiteral("velumora://open")})).type(), QDBusMessage::ReplyMessage);
    ASSERT_TRUE(PeerTools::waitFor([&] { return !first.received.isEmpty(); }, 2000));
    EXPECT_EQ(first.received, QList<QStringList>{{QStringLiteral("velumora://open")}});
}

TEST_F(SingleInstanceOnBus, ASecondProcessHandsOverAndEndsWithStatusZero)
{
    // The instance under test owns the name on the session bus that the child will also find.
    Instance first(onBus(bus.connect(QStringLiteral("first"))));
    ASSERT_EQ(first.instance.start({}), SingleInstance::Role::first);
    // The token a Wayland launcher gives the program it starts.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_ACTIVATION_TOKEN"), QStringLiteral("launcher-token-7"));
    auto child = startChild(handedArguments, environment);
    ASSERT_TRUE(child);
    ASSERT_TRUE(PeerTools::waitFor([&] { return !child->isRunning(); }, 10000)) << child->describe().toStdString();
    EXPECT_EQ(child->exitCode(), 0) << child->describe().toStdString();
    // Status 0 alone proves little: a skipped test ends with it too. The OK line shows that the
    // child handed over.
    EXPECT_TRUE(child->output().contains("[       OK ] SingleInstanceChild.")) << child->describe().toStdString();
    ASSERT_TRUE(PeerTools::waitFor([&] { return !first.received.isEmpty(); }, 2000));
    EXPECT_EQ(first.received, QList<QStringList>{handedArguments});
    EXPECT_EQ(first.tokens, QStringList{QStringLiteral("launcher-token-7")});
}

class SingleInstanceOnSocket : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(runtime.isValid()); }
    // The folder is not made here: the instance has to make it inside the runtime folder, and some
    // tests put something in its place first.
    [[nodiscard]] QString folder() const { return runtime.filePath(QStringLiteral("velumora")); }
    QTemporaryDir runtime;
};

TEST_F(SingleInstanceOnSocket, WithoutABusTheSocketCarriesTheHandOver)
{
    Instance first(onSocket(runtime.path()));
    ASSERT_EQ(first.instance.start({}), SingleInstance::Role::first) << first.log.join('\n').toStdString();
    EXPECT_EQ(first.instance.channel(), SingleInstance::Channel::localSocket);
    EXPECT_EQ(first.instance.socketPath(), folder() + QStringLiteral("/org.velumora.Velumora"));
    // Only the user may enter the folder or use the socket.
    EXPECT_EQ(modeOf(folder()) & 0777, 0700u);
    EXPECT_TRUE(S_ISSOCK(modeOf(first.instance.socketPath())));
    EXPECT_EQ(modeOf(first.instance.socketPath()) & 077, 0u);

    Instance second(onSocket(runtime.path()));
    EXPECT_EQ(second.instance.start(handedArguments), SingleInstance::Role::handedOver) << second.log.join('\n').toStdString();
    ASSERT_TRUE(PeerTools::waitFor([&] { return !first.received.isEmpty(); }, 2000));
    EXPECT_EQ(first.received, QList<QStringList>{handedArguments});
    EXPECT_EQ(first.log.filter(QStringLiteral("accepted \"velumora://toggle\" from another start through the local socket")).size(), 1);
}

// A session bus whose policy keeps the name from the program: the local socket serves instead.
TEST_F(SingleInstanceOnSocket, ABusThatRefusesTheNameLeavesTheSocket)
{
    VELUMORA_SKIP_WITHOUT(DBusSession::programs());
    DBusSession bus;
    // The rule has to be in place before any instance asks for the name.
    bus.denyOwning(busName);
    auto started = bus.start();
    ASSERT_TRUE(started) << started.error().message.toStdString();
    const auto both = [&](const QString &connection) {
        SingleInstance::Options options = onBus(bus.connect(connection));
        // Both channels are offered, so the choice of the socket comes from the refusal and not
        // from a missing bus. Both starts must share the folder to meet there.
        options.runtimeFolder = runtime.path();
        return options;
    };

    Instance first(both(QStringLiteral("first")));
    ASSERT_EQ(first.instance.start({}), SingleInstance::Role::first) << first.log.join('\n').toStdString();
    EXPECT_EQ(first.instance.channel(), SingleInstance::Channel::localSocket);
    EXPECT_EQ(first.log.filter(QStringLiteral("the session bus refused the name")).size(), 1) << first.log.join('\n').toStdString();

    Instance second(both(QStringLiteral("second")));
    EXPECT_EQ(second.instance.start(handedArguments), SingleInstance::Role::handedOver) << second.log.join('\n').toStdString();
    ASSERT_TRUE(PeerTools::waitFor([&] { return !first.received.isEmpty(); }, 2000));
    EXPECT_EQ(first.received, QList<QStringList>{handedArguments});
}

TEST_F(SingleInstanceOnSocket, ASocketLeftByAnEndedInstanceIsTakenOver)
{
    ASSERT_EQ(::mkdir(QFile::encodeName(folder()).constData(), 0700), 0);
    const QByteArray path = QFile::encodeName(folder() + QStringLiteral("/org.velumora.Velumora"));
    // A bound socket nobody listens on any more, as a crash leaves it.
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(descriptor, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    // bind creates the socket file and closing the descriptor leaves it behind. With no listener a
    // connection is refused, which tells a dead socket from a running instance.
    ASSERT_EQ(::bind(descriptor, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
    ::close(descriptor);

    Instance first(onSocket(runtime.path()));
    EXPECT_EQ(first.instance.start({}), SingleInstance::Role::first) << first.log.join('\n').toStdString();
    // A second start proves that the first one listens on the path and did not merely claim it.
    Instance second(onSocket(runtime.path()));
    EXPECT_EQ(second.instance.start({QStringLiteral("velumora://open")}), SingleInstance::Role::handedOver);
}

TEST_F(SingleInstanceOnSocket, TheFolderMustBeTheUsersOwn)
{
    // Opened to others: closed again.
    ASSERT_EQ(::mkdir(QFile::encodeName(folder()).constData(), 0755), 0);
    ::chmod(QFile::encodeName(folder()).constData(), 0755);
    {
        // The inner scope ends this instance before the folder is removed and a link is put in its
        // place.
        Instance first(onSocket(runtime.path()));
        EXPECT_EQ(first.instance.start({}), SingleInstance::Role::first);
        EXPECT_EQ(modeOf(folder()) & 0777, 0700u);
    }
    // A link in its place, wherever it points: refused.
    ASSERT_TRUE(QDir(folder()).removeRecursively());
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QFile::link(elsewhere.path(), folder()));
    Instance linked(onSocket(runtime.path()));
    EXPECT_EQ(linked.instance.start({}), SingleInstance::Role::failed);
    EXPECT_EQ(linked.log.filter(QStringLiteral("is not a folder of this user")).size(), 1);
    // A refused link must not be followed: nothing was written to the folder it leads to.
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
}

TEST_F(SingleInstanceOnSocket, GarbageOnTheSocketIsRefused)
{
    Instance first(onSocket(runtime.path()));
    ASSERT_EQ(first.instance.start({}), SingleInstance::Role::first);
    auto send = [&](const QByteArray &bytes) { return sendOnSocket(first.instance.socketPath(), bytes); };
    // An object without arguments, a list of numbers, and a length of 2147483647 bytes with no
    // body: each is refused without an answer. The last has to be refused on its header alone, as
    // waiting for the body would leave the connection open.
    EXPECT_EQ(send(framed("{\"a\":1}", 7)), QByteArray());
    EXPECT_EQ(send(framed("[1,2]", 5)), QByteArray());
    EXPECT_EQ(send(framed("", 0x7fffffff)), QByteArray());
    // The size is the true one: 15 bytes of address, two quotes and two brackets make 19.
    EXPECT_EQ(send(framed("[\"velumora://next\"]", 19)), QByteArray(1, '\x01'));
    ASSERT_TRUE(PeerTools::waitFor([&] { return !first.received.isEmpty(); }, 2000));
    EXPECT_EQ(first.received, QList<QStringList>{{QStringLiteral("velumora://next")}});
    EXPECT_EQ(first.log.filter(QStringLiteral("refused")).size(), 3) << first.log.join('\n').toStdString();
}

TEST_F(SingleInstanceOnSocket, AnotherUserIsRefusedEvenWhereTheSocketIsOpenToThem)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    Instance first(onSocket(runtime.path()));
    ASSERT_EQ(first.instance.start({}), SingleInstance::Role::first);
    // Opened up behind the instance's back, so that only its own check stands in the way.
    const QByteArray path = QFile::encodeName(first.instance.socketPath());
    // Both folders and the socket must be open, or the other user would fail on the way and never
    // reach the instance.
    ASSERT_EQ(::chmod(QFile::encodeName(runtime.path()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(folder()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(path.constData(), 0777), 0);
    // Built before the fork because it allocates memory: a lock another thread held at the fork
    // would stay locked in the child.
    QByteArray message = QByteArray("[\"velumora://toggle\"]");
    QByteArray header(4, '\0');
    qToBigEndian(quint32(message.size()), header.data());
    message.prepend(header);

    // The other user's start: plain system calls only, as after fork nothing else is safe.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group goes first: once the user is changed, the process no longer has the right to
        // change its group.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(3);
        const int descriptor = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        if (descriptor < 0 || ::connect(descriptor, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0)
            ::_exit(4);
        if (::write(descriptor, message.constData(), size_t(message.size())) != message.size())
            ::_exit(5);
        pollfd waiting{descriptor, POLLIN, 0};
        char answer = 0;
        // poll also wakes when the instance hangs up; read then gives 0 bytes, which counts as not
        // answered.
        const bool answered = ::poll(&waiting, 1, 3000) > 0 && ::read(descriptor, &answer, 1) == 1;
        ::_exit(answered ? 1 : 0);
    }
    int status = -1;
    // WNOHANG keeps this from blocking, as the instance in this process has to run events to deal
    // with the child.
    ASSERT_TRUE(PeerTools::waitFor([&] { return ::waitpid(child, &status, WNOHANG) == child; }, 10000));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: answered, 3 to 5: could not try";
    QTest::qWait(50);
    EXPECT_TRUE(first.received.isEmpty());
    EXPECT_EQ(first.log.filter(QStringLiteral("from another user")).size(), 1) << first.log.join('\n').toStdString();
}

TEST_F(SingleInstanceOnSocket, ASecondProcessWithoutABusHandsOverAndEndsWithStatusZero)
{
    Instance first(onSocket(runtime.path()));
    ASSERT_EQ(first.instance.start({}), SingleInstance::Role::first);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A bus address that leads nowhere, so the child finds no bus and no bus is started for it.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + runtime.filePath(QStringLiteral("no-bus")));
    // The child must arrive at the same runtime folder, or it would find no running instance there
    // and its own check would fail.
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    // The startup id an X11 launcher gives the program it starts.
    environment.remove(QStringLiteral("XDG_ACTIVATION_TOKEN"));
    // The token was removed because the child prefers one over a startup id: a token inherited
    // from the desktop would be handed over instead of this id.
    environment.insert(QStringLiteral("DESKTOP_STARTUP_ID"), QStringLiteral("launcher/velumora/12-0-host_TIME4242"));
    auto child = startChild({QStringLiteral("velumora://previous")}, environment);
    ASSERT_TRUE(child);
    ASSERT_TRUE(PeerTools::waitFor([&] { return !child->isRunning(); }, 10000)) << child->describe().toStdString();
    EXPECT_EQ(child->exitCode(), 0) << child->describe().toStdString();
    EXPECT_TRUE(child->output().contains("[       OK ] SingleInstanceChild.")) << child->describe().toStdString();
    ASSERT_TRUE(PeerTools::waitFor([&] { return !first.received.isEmpty(); }, 2000));
    EXPECT_EQ(first.received, QList<QStringList>{{QStringLiteral("velumora://previous")}});
    EXPECT_EQ(first.tokens, QStringList{QStringLiteral("launcher/velumora/12-0-host_TIME4242")});
}

TEST(SingleInstance, NoBusAndNoRuntimeFolderIsNoChannel)
{
    Instance alone(onSocket(QString()));
    EXPECT_EQ(alone.instance.start({}), SingleInstance::Role::failed);
    EXPECT_EQ(alone.instance.channel(), SingleInstance::Channel::none);
}

TEST(SingleInstance, LimitsAndLogText)
{
    EXPECT_TRUE(SingleInstance::withinLimits({}));
    // Limits are inclusive: a text of exactly maxCharacters passes and one character more fails.
    EXPECT_TRUE(SingleInstance::withinLimits({QString(SingleInstance::maxCharacters, QLatin1Char('a'))}));
    EXPECT_FALSE(SingleInstance::withinLimits({QString(SingleInstance::maxCharacters + 1, QLatin1Char('a'))}));
    EXPECT_FALSE(SingleInstance::withinLimits(QStringList(SingleInstance::maxArguments + 1, QStringLiteral("x"))));
    EXPECT_EQ(SingleInstance::printable(QStringLiteral("velumora://toggle")), QStringLiteral("velumora://toggle"));
    // A line break would split the log line and U+202E would turn its reading direction, so both
    // come out as escapes.
    EXPECT_EQ(SingleInstance::printable(QStringLiteral("a\nb\u202Ec")), QStringLiteral("a\\u000ab\\u202ec"));
    // 400 characters come out as 301, so one long argument cannot flood the log.
    EXPECT_EQ(SingleInstance::printable(QString(400, QLatin1Char('x'))).size(), 301);
}

// Tokens a later start may hand over, and what the running one gets of each: a launcher's token
// reaches the desktop, anything else is dropped and the arguments still count.
struct TokenCase {
    const char *name;
    // What the later start is given, and in the next field what the first instance must see: the
    // same text or an empty one.
    QString token;
    QString received;
};

// The limit is tested from both sides: maxTokenCharacters passes, one more is dropped. A space, a
// line break or a letter outside ASCII also costs the whole token; it is not shortened or
// repaired.
const QList<TokenCase> tokenCases{
    {"wayland", QStringLiteral("3a5c2f0e-77b1-4a8e-9d3c-0f1e2d3c4b5a"), QStringLiteral("3a5c2f0e-77b1-4a8e-9d3c-0f1e2d3c4b5a")},
    {"startupId", QStringLiteral("launcher/velumora/2633-5-host_TIME14587"), QStringLiteral("launcher/velumora/2633-5-host_TIME14587")},
    {"none", QString(), QString()},
    {"longest", QString(SingleInstance::maxTokenCharacters, QLatin1Char('t')), QString(SingleInstance::maxTokenCharacters, QLatin1Char('t'))},
    {"tooLong", QString(SingleInstance::maxTokenCharacters + 1, QLatin1Char('t')), QString()},
    {"space", QStringLiteral("a token"), QString()},
    {"newline", QStringLiteral("token\n--quit"), QString()},
    {"notAscii", QStringLiteral("токен"), QString()},
};

// Takes a function that makes the options from a connection name, so the same table runs over bus
// and socket.
void expectTokensHandedOver(const std::function<SingleInstance::Options(const QString &)> &channel)
{
    Instance first(channel(QStringLiteral("first")));
    ASSERT_EQ(first.instance.start({}), SingleInstance::Role::first) << first.log.join('\n').toStdString();
    for (qsizetype i = 0; i < tokenCases.size(); ++i) {
        const TokenCase &test = tokenCases[i];
        SCOPED_TRACE(test.name);
        // Each start has its own connection name, because the bus connections of a process are
        // told apart by name.
        Instance later(channel(QStringLiteral("later-") + QLatin1String(test.name)));
        EXPECT_EQ(later.instance.start(handedArguments, test.token), SingleInstance::Role::handedOver) << later.log.join('\n').toStdString();
        // Waits for the count i + 1 so that the last entries read below belong to this case and
        // not the one before.
        ASSERT_TRUE(PeerTools::waitFor([&] { return first.received.size() == i + 1; }, 2000));
        EXPECT_EQ(first.received.last(), handedArguments);
        EXPECT_EQ(first.tokens.last(), test.received);
    }
    // A token is the desktop's business: it is never written in the log.
    EXPECT_TRUE(first.log.filter(QStringLiteral("TIME14587")).isEmpty()) << first.log.join('\n').toStdString();
}

TEST_F(SingleInstanceOnBus, ALaterStartHandsOverItsLaunchersTokenWhenItIsAShortPrintableText)
{
    expectTokensHandedOver([&](const QString &name) { return onBus(bus.connect(name)); });
}

TEST_F(SingleInstanceOnSocket, ALaterStartHandsOverItsLaunchersTokenWhenItIsAShortPrintableText)
{
    expectTokensHandedOver([&](const QString &) { return onSocket(runtime.path()); });
}

// A token sent straight to the running instance, past the later start's own check, is checked
// again there; the object form of the socket's frame must be whole.
TEST_F(SingleInstanceOnBus, ATokenFromOutsideIsCheckedByTheRunningInstanceToo)
{
    Instance first(onBus(bus.connect(QStringLiteral("first"))));
    ASSERT_EQ(first.instance.start({}), SingleInstance::Role::first);
    QDBusConnection caller = bus.connect(QStringLiteral("caller"));
    QDBusMessage message = QDBusMessage::createMethodCall(busName, QLatin1String(SingleInstance::objectPath),
                                                          QLatin1String(SingleInstance::interface), QLatin1String(SingleInstance::method));
    // The call carries the list and then the token, here with an escape character in it.
    message << QStringList{QStringLiteral("velumora://open")} << QStringLiteral("token\x1b[2J");
    // A bad token is no reason to refuse the call: the arguments are taken and an empty token is
    // passed on.
    EXPECT_EQ(caller.call(message, QDBus::BlockWithGui, 2000).type(), QDBusMessage::ReplyMessage);
    ASSERT_TRUE(PeerTools::waitFor([&] { return !first.received.isEmpty(); }, 2000));
    EXPECT_EQ(first.received, QList<QStringList>{{QStringLiteral("velumora://open")}});
    EXPECT_EQ(first.tokens, QStringList{QString()});
    EXPECT_EQ(first.log.filter(QStringLiteral("dropped an activation token")).size(), 1) << first.log.join('\n').toStdString();
}

TEST_F(SingleInstanceOnSocket, ATokenFromOutsideIsCheckedByTheRunningInstanceToo)
{
    Instance first(onSocket(runtime.path()));
    ASSERT_EQ(first.instance.start({}), SingleInstance::Role::first);
    // The length sent is the true one, so each refusal below comes from the content of the frame.
    auto send = [&](const QByteArray &body) { return sendOnSocket(first.instance.socketPath(), framed(body, quint32(body.size()))); };
    const QByteArray taken(1, '\x01');
    EXPECT_EQ(send("{\"arguments\":[\"velumora://open\"],\"activationToken\":\"ok-token\"}"), taken);
    // A token that is text but not acceptable is dropped and the frame still taken. A token that
    // is no text, arguments that are no list, or no arguments at all spoil the whole frame.
    EXPECT_EQ(send("{\"arguments\":[\"velumora://open\"],\"activationToken\":\"bad token\"}"), taken);
    EXPECT_EQ(send("{\"arguments\":[\"velumora://open\"],\"activationToken\":7}"), QByteArray());
    EXPECT_EQ(send("{\"arguments\":\"velumora://open\",\"activationToken\":\"ok-token\"}"), QByteArray());
    EXPECT_EQ(send("{\"activationToken\":\"ok-token\"}"), QByteArray());
    ASSERT_TRUE(PeerTools::waitFor([&] { return first.received.size() == 2; }, 2000));
    EXPECT_EQ(first.tokens, (QStringList{QStringLiteral("ok-token"), QString()}));
    EXPECT_EQ(first.log.filter(QStringLiteral("refused")).size(), 3) << first.log.join('\n').toStdString();
}

// The object of an instance started before tokens were handed over: it knows only the arguments.
class ArgumentsOnlyInstance : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.velumora.Velumora.Instance")
public:
    QList<QStringList> received;
public Q_SLOTS:
    // The slot takes the list alone. Its name is what callers see on the bus, and exporting it
    // relies on the moc output included at the end of the file.
    void Open(const QStringList &arguments) { received << arguments; }
};

TEST_F(SingleInstanceOnBus, AnInstanceThatTakesNoTokenStillGetsTheArguments)
{
    QDBusConnection older = bus.connect(QStringLiteral("older"));
    ArgumentsOnlyInstance object;
    // The object is registered before the name, so a caller that finds the name finds the object
    // as well.
    ASSERT_TRUE(older.registerObject(QLatin1String(SingleInstance::objectPath), &object, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(older.registerService(busName));
    Instance later(onBus(bus.connect(QStringLiteral("later"))));
    // The later start has a token that this object cannot take, and must get its arguments across
    // regardless and still report handedOver.
    EXPECT_EQ(later.instance.start(handedArguments, QStringLiteral("launcher-token-7")), SingleInstance::Role::handedOver)
        << later.log.join('\n').toStdString();
    ASSERT_TRUE(PeerTools::waitFor([&] { return !object.received.isEmpty(); }, 2000));
    EXPECT_EQ(object.received, QList<QStringList>{handedArguments});
}

// Run only as the child of the tests above: a later start of the program, with the standard
// channel of its environment.
TEST(SingleInstanceChild, HandsOverAndEnds)
{
    // In an ordinary run of the suite there is no first instance to hand over to, so the test
    // steps aside.
    if (!qEnvironmentVariableIsSet(childVariable))
        GTEST_SKIP() << "runs only as the second start of another test";
    // A start without arguments arrives as an empty variable; skipping empty parts makes that an
    // empty list and not a list of one empty text.
    const QStringList arguments = qEnvironmentVariable(childVariable).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    SingleInstance instance(SingleInstance::standard());
    instance.onLog = [](const QString &line) { std::fprintf(stderr, "%s\n", qPrintable(line)); };
    // The child has no window system: it hands over whichever token its launcher gave it.
    const WindowActivation::Launch launch = WindowActivation::launch();
    // The activation token wins over the startup id, which is used only when there is no token.
    const QString token = launch.activationToken.isEmpty() ? launch.startupId : launch.activationToken;
    EXPECT_EQ(instance.start(arguments, token), SingleInstance::Role::handedOver);
}

TEST_F(SingleInstanceOnSocket, AClaimOnTheSocketLeavesARunningInstanceAlone)
{
    Instance first(onSocket(runtime.path()));
    ASSERT_EQ(first.instance.start({}), SingleInstance::Role::first) << first.log.join('\n').toStdString();
    Instance claimant(onSocket(runtime.path()));
    // claim must notice the listener on the socket and back off without handing it anything, not
    // even an empty list.
    EXPECT_FALSE(claimant.instance.claim());
    QTest::qWait(200);
    EXPECT_TRUE(first.received.isEmpty());
}

} // namespace

#include "SingleInstancePeerTests.moc"
