#pragma once

// Global shortcuts through the desktop portal (org.freedesktop.portal.GlobalShortcuts), the way a
// Wayland session offers them: a session, the program's shortcuts bound in it with the trigger it
// prefers (the desktop may ask the user and may choose another), and Activated signals. Binding
// again closes the session and opens a new one. Only signals from the portal's owner and for our
// own session are taken.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class PortalShortcuts : public QObject {
    Q_OBJECT
public:
    struct Shortcut {
        QString description;
        // In the form of the shortcuts specification: "CTRL+SHIFT+a", "LOGO+F5".
        QString trigger;
    };

    explicit PortalShortcuts(QDBusConnection bus, QObject *parent = nullptr);
    ~PortalShortcuts() override;

    static constexpr char serviceName[] = "org.freedesktop.portal.Desktop";
    static constexpr char objectPath[] = "/org/freedesktop/portal/desktop";
    static constexpr char interfaceName[] = "org.freedesktop.portal.GlobalShortcuts";

    // Asks, once and without waiting, whether the portal offers global shortcuts (it may have to
    // be started); onOffered gets the answer, no answer in time counting as a no.
    void ask();
    // The answer; none while it has not come.
    [[nodiscard]] std::optional<bool> offered() const { return m_offered; }
    // Binds these shortcuts by id in a new session; the outcome comes later, logged.
    void bind(const QHash<int, Shortcut> &shortcuts);
    void releaseAll();

    std::function<void(bool offered)> onOffered;
    std::function<void(int id)> onPressed;
    std::function<void(const QString &line)> onLog;

private Q_SLOTS:
    void response(const QDBusMessage &message);
    void activated(const QDBusMessage &message);

private:
    // Calls a portal method that answers through a Request object; `done` gets its response.
    void request(const QString &method, QList<QVariant> arguments, QVariantMap options,
                 std::function<void(uint code, const QVariantMap &results)> done);
    void createSession();
    void bindInSession();
    void closeSession();
    void log(const QString &line);

    QDBusConnection m_bus;
    std::optional<bool> m_offered;
    bool m_asked = false;
    QHash<int, Shortcut> m_wanted;
    QString m_session;
    // Bumped by every bind: answers for an older one are dropped.
    quint64 m_generation = 0;
    QHash<QString, std::function<void(uint, const QVariantMap &)>> m_requests;
    quint64 m_tokens = 0;
};
