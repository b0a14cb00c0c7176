#pragma once

// One running program per user: two instances would both write the library and both grab the hot
// keys. The first start owns the name org.velumora.Velumora on the session bus; a later start
// hands its arguments (addresses of the program's scheme) to that instance over the bus and ends.
// Without a session bus, or when the bus refuses the name (a desktop's policy), the same
// hand-over goes through a local socket in the user's runtime folder, in a folder only the user
// can enter. Either way the channel is the user's own, and a hand-over from a caller of another
// user is refused. A later start also hands over the token its launcher gave it to bring a window
// forward (Wayland's activation token, X11's startup id), so the desktop lets the running one
// raise its window.
//
//     SingleInstance instance(SingleInstance::standard());
//     instance.onArguments = [&](const SingleInstance::Handover &handed) { raise the window, open the URLs };
//     if (instance.start(arguments, token) != SingleInstance::Role::first) return ...;

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QLocalServer;
class QLocalSocket;

class SingleInstance : public QObject {
    Q_OBJECT

public:
    // What start() made of this process.
    enum class Role {
        first,      // this is the program's one instance and listens for later starts
        handedOver, // another instance runs and took the arguments: this start should end (status 0)
        failed,     // neither: no channel, or the running instance did not answer
    };
    enum class Channel { none, sessionBus, localSocket };

    // What a later start hands over.
    struct Handover {
        QStringList arguments;
        // Empty when the later start had none, or one that is no short printable text.
        QString activationToken;
        friend bool operator==(const Handover &, const Handover &) = default;
    };

    struct Options {
        // The bus name, also the name of the local socket.
        QString name;
        // The session bus; none (or not connected) when there is none.
        std::optional<QDBusConnection> bus;
        // The user's runtime folder ($XDG_RUNTIME_DIR), where the local socket's folder is made.
        QString runtimeFolder;
        // How long a later start waits for the running instance.
        int timeoutMs = 2000;
    };

    // The session bus, the runtime folder and the application identifier.
    [[nodiscard]] static Options standard();

    explicit SingleInstance(Options options, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Becomes the program's one instance, or hands `arguments` (without the program's path) and
    // the launcher's activation token to the instance that runs. Call once.
    [[nodiscard]] Role start(const QStringList &arguments, const QString &activationToken = {});
    // Becomes the program's one instance when none runs, handing nothing to one that runs (a
    // self test that writes what only the one instance may write): true when this process now
    // holds the name, false when another instance runs or there is no channel. Call once, in
    // place of start().
    [[nodiscard]] bool claim();

    [[nodiscard]] Channel channel() const { return m_channel; }
    // The local socket listened on or tried; empty on the bus.
    [[nodiscard]] QString socketPath() const;

    // On the first instance, for every later start: the arguments it handed over, on this
    // object's thread, after the other start has been answered.
    std::function<void(const Handover &handed)> onArguments;
    // Sets onArguments and hands it, in order, what later starts brought while there was none
    // (a start that came while this program was still starting up).
    void setReceiver(std::function<void(const Handover &handed)> receiver);
    // English lines for the event log.
    std::function<void(const QString &line)> onLog;

    static constexpr char objectPath[] = "/org/velumora/Velumora";
    static constexpr char interface[] = "org.velumora.Velumora.Instance";
    static constexpr char method[] = "Open";
    // A hand-over holds at most this many arguments of this many characters in all.
    static constexpr int maxArguments = 256;
    static constexpr int maxCharacters = 65536;
    // An activation token is at most this long, of printable ASCII without spaces.
    static constexpr int maxTokenCharacters = 256;

    // Whether a hand-over is small enough to take.
    [[nodiscard]] static bool withinLimits(const QStringList &arguments);
    // Whether a token from another start may be handed to the desktop.
    [[nodiscard]] static bool acceptableToken(const QString &token);
    // An argument as a log line shows it: control characters escaped, long texts cut.
    [[nodiscard]] static QString printable(const QString &argument);

private:
    class BusObject;

    Role startOnBus(const Handover &handed);
    Role startOnSocket(const Handover &handed);
    bool prepareSocketFolder();
    Role handOverOnSocket(QLocalSocket &socket, const Handover &handed);
    void acceptConnection(QLocalSocket *socket);
    void readFrame(QLocalSocket *socket);
    void receive(Handover handed, const QString &from);
    void log(const QString &line) const;

    Options m_options;
    Channel m_channel = Channel::none;
    bool m_started = false;
    bool m_claimOnly = false; // a running instance is left alone: nothing is handed over
    QList<Handover> m_unreceived;
    bool m_ownsName = false;
    std::unique_ptr<BusObject> m_busObject;
    QLocalServer *m_server = nullptr;
};
