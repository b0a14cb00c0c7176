#pragma once

// A stand-in for the desktop portal's global shortcuts on a test bus: it owns the portal's name,
// answers CreateSession and BindShortcuts through Request objects as xdg-desktop-portal does,
// keeps what it was asked to bind, binds all but the ids it is told to refuse, closes sessions,
// and sends Activated for a bound shortcut on request. Asked whether it offers global shortcuts
// it says yes, or, as a desktop's portal without them does, that it has no such interface, or it
// keeps the question unanswered until the test answers it.
//
// The program asks the portal whether it offers shortcuts with a call that waits for the answer;
// a portal in the same process must then answer from a thread of its own: start() runs it on one.
//
//     DBusSession bus; ASSERT_TRUE(bus.start());
//     FakeShortcutsPortal portal(bus.connect("portal"));
//     ASSERT_TRUE(portal.start());

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QList>
#include <QMutex>
#include <QThread>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

class FakeShortcutsPortal : public QDBusVirtualObject {
    Q_OBJECT
public:
    struct Shortcut {
        QString id;
        QString description;
        QString preferredTrigger;
    };

    enum class Offer { shortcuts, none, later };
    // The desktops that lack the portal's global shortcuts, for a table of cases: no portal on the
    // bus at all (no offer: the stand-in is made but never started), or a portal without them.
    struct Lack {
        const char *name;
        std::optional<Offer> offer;
    };
    [[nodiscard]] static QList<Lack> lacks() { return {{"no portal", std::nullopt}, {"a portal without global shortcuts", Offer::none}}; }

    // Ids the desktop (the user) declines to bind; set before start().
    explicit FakeShortcutsPortal(QDBusConnection bus, QSet<QString> refused = {}, Offer offer = Offer::shortcuts);
    ~FakeShortcutsPortal() override;
    // Takes the name and answers on a thread of its own until it goes.
    bool start();

    // Every BindShortcuts, in order; the sessions opened and those closed.
    [[nodiscard]] QList<QList<Shortcut>> bindings() const;
    [[nodiscard]] QStringList sessions() const;
    [[nodiscard]] QStringList closedSessions() const;

    // The user pressed the shortcut of that id in the newest session.
    void activate(const QString &id);

    // Offer::later: whether the question came, and the answer to it (yes: shortcuts offered).
    [[nodiscard]] bool offerAsked() const;
    void answerOffer(bool offered);

    QString introspect(const QString &path) const override;
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override;

private:
    void handle(const QDBusMessage &message, const QDBusConnection &connection);
    [[nodiscard]] QString requestPath(const QDBusMessage &message, const QVariantMap &options) const;

    QDBusConnection m_bus;
    QSet<QString> m_refused;
    Offer m_offer;
    QList<QDBusMessage> m_offerQuestions;
    QThread *m_thread = nullptr;
    mutable QMutex m_lock;
    QList<QList<Shortcut>> m_bindings;
    QStringList m_sessions;
    QStringList m_closed;
    int m_sessionCount = 0;
};
