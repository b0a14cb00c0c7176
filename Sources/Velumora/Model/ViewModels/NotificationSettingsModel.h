#pragma once

// What the notification settings show, as plain values QML binds to: the permission row of the
// Permissions tab (its state text, tone and button, by the desktop's answer), the two switches of
// the General tab with the warning while the desktop blocks what they switched on, and the
// permission read again every 2 seconds while a tab that shows it is on screen.
//
//     NotificationSettingsModel { id: notifications; model: root.model; polling: root.visible }
//     Switch { checked: notifications.notifyTracks; onToggled: notifications.notifyTracks = checked }

#include "Velumora/Model/Ports/Notifier.h"
#include "Velumora/Model/ViewModels/FollowedModel.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <chrono>

class AppModel;

class NotificationSettingsModel : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE("Velumora/Model/AppModel.h")
    QML_ELEMENT

    Q_PROPERTY(AppModel *model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(Permission permission READ permission NOTIFY changed)
    Q_PROPERTY(bool granted READ granted NOTIFY changed)
    Q_PROPERTY(QString stateText READ stateText NOTIFY changed)
    Q_PROPERTY(Tone tone READ tone NOTIFY changed)
    Q_PROPERTY(Action action READ action NOTIFY changed)
    Q_PROPERTY(bool showsWarning READ showsWarning NOTIFY changed)
    Q_PROPERTY(bool canOpenSystemSettings READ canOpenSystemSettings NOTIFY changed)
    Q_PROPERTY(bool notifyTracks READ notifyTracks WRITE setNotifyTracks NOTIFY changed)
    Q_PROPERTY(bool notifySchedule READ notifySchedule WRITE setNotifySchedule NOTIFY changed)
    // While true the permission is read at once and then every pollInterval.
    Q_PROPERTY(bool polling READ polling WRITE setPolling NOTIFY pollingChanged)

public:
    enum Permission { Allowed, Denied, NotAsked, Unavailable };
    Q_ENUM(Permission)
    enum Tone { Good, Attention, Neutral };
    Q_ENUM(Tone)
    // The row's button: none, ask for the permission, or open the desktop's settings.
    enum Action { NoAction, Ask, OpenSettings };
    Q_ENUM(Action)

    struct Face {
        bool granted = false;
        // The Ukrainian key of the state text.
        const char *state = "";
        Tone tone = Neutral;
        Action action = NoAction;
        bool operator==(const Face &other) const
        {
            return granted == other.granted && qstrcmp(state, other.state) == 0 && tone == other.tone && action == other.action;
        }
    };
    // The row for a permission; the settings button only where the desktop has the program.
    [[nodiscard]] static Face faceOf(Notifier::Permission permission, bool canOpenSystemSettings);
    // The warning of the General tab: the desktop blocks notifications that are switched on.
    [[nodiscard]] static bool warns(Notifier::Permission permission, bool notifyTracks, bool notifySchedule);

    static constexpr std::chrono::milliseconds pollInterval{2000};

    explicit NotificationSettingsModel(QObject *parent = nullptr);
    ~NotificationSettingsModel() override;

    [[nodiscard]] AppModel *model() const { return m_model; }
    void setModel(AppModel *model);

    [[nodiscard]] Permission permission() const;
    [[nodiscard]] bool granted() const;
    [[nodiscard]] QString stateText() const;
    [[nodiscard]] Tone tone() const;
    [[nodiscard]] Action action() const;
    [[nodiscard]] bool showsWarning() const;
    [[nodiscard]] bool canOpenSystemSettings() const;

    [[nodiscard]] bool notifyTracks() const;
    // Sets the model's switch; switching on while the permission was never asked asks for it.
    void setNotifyTracks(bool on);
    [[nodiscard]] bool notifySchedule() const;
    void setNotifySchedule(bool on);

    [[nodiscard]] bool polling() const { return m_poll.isActive(); }
    void setPolling(bool on);

    Q_INVOKABLE void refresh();
    Q_INVOKABLE void request();
    Q_INVOKABLE void openSystemSettings();

Q_SIGNALS:
    void modelChanged();
    void changed();
    void pollingChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    [[nodiscard]] Notifier::Permission current() const;
    [[nodiscard]] Face face() const;
    void askIfNeverAsked(bool switchedOn);

    FollowedModel m_model;
    QMetaObject::Connection m_permission;
    QTimer m_poll;
};
