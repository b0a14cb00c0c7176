/*
 * Turns the notifier's permission and the two notification switches into values for the settings
 * views. The row's values come from one Face, worked out anew at each call from the current
 * permission, and one signal, changed(), covers them all. It is emitted when the permission, a
 * switch, the model or the interface language changes. The timer only asks the notifier to
 * refresh; news of a different permission comes back through the notifier's own signal.
 */
#include "Velumora/Model/ViewModels/NotificationSettingsModel.h"

#include "Velumora/Model/AppModel.h"
#include "Velumora/Model/Parts/SystemActions.h"
#include "VelumoraCore/Localization.h"

#include <QCoreApplication>
#include <QEvent>

NotificationSettingsModel::NotificationSettingsModel(QObject *parent) : QObject(parent)
{
    // Only the interval is set here; the timer runs once setPolling(true) starts it.
    m_poll.setInterval(pollInterval);
    connect(&m_poll, &QTimer::timeout, this, &NotificationSettingsModel::refresh);
    // The state text follows the interface language.
    if (QCoreApplication *application = QCoreApplication::instance())
        application->installEventFilter(this);
}

NotificationSettingsModel::~NotificationSettingsModel()
{
    QObject::disconnect(m_permission);
}

NotificationSettingsModel::Face NotificationSettingsModel::faceOf(Notifier::Permission permission, bool canOpenSystemSettings)
{
    // Without a settings program the row has no button, whether notifications are allowed or
    // denied.
    const Action settings = canOpenSystemSettings ? OpenSettings : NoAction;
    switch (permission) {
    // The texts in these faces are translation keys, looked up later by stateText(), so a Face
    // does not depend on the language.
    case Notifier::Permission::allowed: return {true, "Дозволено", Good, settings};
    case Notifier::Permission::notAsked: return {false, "Ще не запитано", Neutral, Ask};
    case Notifier::Permission::denied: return {false, "Заборонено", Attention, settings};
    case Notifier::Permission::unavailable: return {false, "Недоступно", Neutral, NoAction};
    }
    return {false, "Недоступно", Neutral, NoAction};
}

bool NotificationSettingsModel::warns(Notifier::Permission permission, bool notifyTracks, bool notifySchedule)
{
    // A permission not yet asked for does not warn, even with a switch on.
    return permission == Notifier::Permission::denied && (notifyTracks || notifySchedule);
}

void NotificationSettingsModel::setModel(AppModel *model)
{
    if (!m_model.follow(model))
        return;
    // The notifier is connected outside m_model, so its connection has to be cut by hand;
    // otherwise the former model's notifier would still trigger changed().
    QObject::disconnect(m_permission);
    m_model.connect({&SystemActions::notifyTracksChanged, &SystemActions::notifyScheduleChanged}, this, &NotificationSettingsModel::changed);
    if (model)
        m_permission = connect(&model->notifier(), &Notifier::permissionChanged, this, &NotificationSettingsModel::changed);
    Q_EMIT modelChanged();
    Q_EMIT changed();
    // A new notifier is read at once instead of at the next tick, up to 2 seconds later.
    if (polling())
        refresh();
}

Notifier::Permission NotificationSettingsModel::current() const
{
    return m_model ? m_model->notifier().permission() : Notifier::Permission::unavailable;
}

NotificationSettingsModel::Face NotificationSettingsModel::face() const
{
    return faceOf(current(), canOpenSystemSettings());
}

NotificationSettingsModel::Permission NotificationSettingsModel::permission() const
{
    switch (current()) {
    case Notifier::Permission::allowed: return Allowed;
    case Notifier::Permission::denied: return Denied;
    case Notifier::Permission::notAsked: return NotAsked;
    case Notifier::Permission::unavailable: return Unavailable;
    }
    return Unavailable;
}

bool NotificationSettingsModel::granted() const
{
    return face().granted;
}

QString NotificationSettingsModel::stateText() const
{
    return QCoreApplication::translate(Localization::context, face().state);
}

NotificationSettingsModel::Tone NotificationSettingsModel::tone() const
{
    return face().tone;
}

NotificationSettingsModel::Action NotificationSettingsModel::action() const
{
    return face().action;
}

bool NotificationSettingsModel::showsWarning() const
{
    return warns(current(), notifyTracks(), notifySchedule());
}

bool NotificationSettingsModel::canOpenSystemSettings() const
{
    return m_model && m_model->notifier().canOpenSystemSettings();
}

bool NotificationSettingsModel::notifyTracks() const
{
    return m_model && m_model->systemActions()->notifyTracks();
}

void NotificationSettingsModel::setNotifyTracks(bool on)
{
    if (!m_model)
        return;
    m_model->systemActions()->setNotifyTracks(on);
    askIfNeverAsked(on);
}

bool NotificationSettingsModel::notifySchedule() const
{
    return m_model && m_model->systemActions()->notifySchedule();
}

void NotificationSettingsModel::setNotifySchedule(bool on)
{
    if (!m_model)
        return;
    m_model->systemActions()->setNotifySchedule(on);
    askIfNeverAsked(on);
}

void NotificationSettingsModel::askIfNeverAsked(bool switchedOn)
{
    // Without a model current() is unavailable, so passing this test also means m_model can be
    // used. Once the permission is allowed or denied, switching on asks nothing.
    if (switchedOn && current() == Notifier::Permission::notAsked)
        m_model->notifier().request();
}

void NotificationSettingsModel::setPolling(bool on)
{
    if (on == polling())
        return;
    if (on) {
        m_poll.start();
        // The timer first fires after a full interval, so the first reading is made here.
        refresh();
    } else {
        m_poll.stop();
    }
    Q_EMIT pollingChanged();
}

void NotificationSettingsModel::refresh()
{
    if (m_model)
        m_model->notifier().refresh();
}

void NotificationSettingsModel::request()
{
    if (m_model)
        m_model->notifier().request();
}

void NotificationSettingsModel::openSystemSettings()
{
    if (m_model)
        m_model->notifier().openSystemSettings();
}

bool NotificationSettingsModel::eventFilter(QObject *watched, QEvent *event)
{
    // A filter on the application object sees the events of other objects too, hence the test of
    // watched.
    if (watched == QCoreApplication::instance() && event->type() == QEvent::LanguageChange)
        Q_EMIT changed();
    // The base class returns false, so the event goes on to its receiver.
    return QObject::eventFilter(watched, event);
}
