/*
 * Asks the portal for two settings and listens for its change signal, without blocking on either.
 * An answer and a signal take the same way: unwrapped() strips the variants, take() checks and
 * stores the value, and changed() is emitted only when take() returns true. The subscription comes
 * before the questions, so a change made in between is not missed.
 */
#include "Platform/DesktopAppearance.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace {

constexpr char changedSignal[] = "SettingChanged";
constexpr char appearanceGroup[] = "org.freedesktop.appearance";
constexpr char schemeKey[] = "color-scheme";
constexpr char interfaceGroup[] = "org.gnome.desktop.interface";
constexpr char animationsKey[] = "enable-animations";

// Read answers a variant inside a variant on the older portals; unwrap every level.
QVariant unwrapped(QVariant value)
{
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    // A value still in its D-Bus form is opened only while it holds a variant; a structure or an
    // array ends the loop and is returned unopened.
    while (value.userType() == qMetaTypeId<QDBusArgument>()) {
        const QDBusArgument argument = value.value<QDBusArgument>();
        if (argument.currentType() != QDBusArgument::VariantType)
            break;
        value = qdbus_cast<QDBusVariant>(argument).variant();
    }
    return value;
}

} // namespace

DesktopAppearance::DesktopAppearance(const QDBusConnection &bus, QObject *parent) : QObject(parent), m_bus(bus)
{
    // Without a bus nothing is asked: both values stay unset, and m_watching stays false, so the
    // destructor has nothing to disconnect.
    if (!m_bus.isConnected())
        return;
    // QtDBus only offers slot names here; the slot is ours and private.
    m_watching = m_bus.connect(QLatin1String(service), QLatin1String(path), QLatin1String(interface),
                               QLatin1String(changedSignal), this,
                               SLOT(settingChanged(QDBusMessage)));
    ask(QLatin1String(appearanceGroup), QLatin1String(schemeKey));
    ask(QLatin1String(interfaceGroup), QLatin1String(animationsKey));
}

DesktopAppearance::~DesktopAppearance()
{
    if (m_watching)
        m_bus.disconnect(QLatin1String(service), QLatin1String(path), QLatin1String(interface),
                         QLatin1String(changedSignal), this,
                         SLOT(settingChanged(QDBusMessage)));
}

DesktopAppearance::ColorScheme DesktopAppearance::schemeFromPortal(uint value)
{
    switch (value) {
    case 1:
        return ColorScheme::dark;
    case 2:
        return ColorScheme::light;
    default:
        return ColorScheme::noPreference;
    }
}

void DesktopAppearance::ask(const QString &group, const QString &key)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(service), QLatin1String(path),
                                                       QLatin1String(interface), QStringLiteral("Read"));
    call << group << key;
    // The watcher is a child of this object, so a question still open at destruction goes with it.
    // The wait is at most 2000 ms.
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, 2000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, group, key](QDBusPendingCallWatcher *done) {
        done->deleteLater();
        const QDBusMessage reply = done->reply();
        // No portal, or one without this setting: the value stays unknown.
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return;
        // The answer holds only the value, so the lambda carries the group and key of its
        // question.
        if (take(group, key, unwrapped(reply.arguments().first())))
            Q_EMIT changed();
    });
}

void DesktopAppearance::settingChanged(const QDBusMessage &message)
{
    const QVariantList arguments = message.arguments();
    // The slot takes the raw message, so nothing has checked the argument count before the
    // indexing below.
    if (arguments.size() != 3)
        return;
    if (take(arguments[0].toString(), arguments[1].toString(), unwrapped(arguments[2])))
        Q_EMIT changed();
}

bool DesktopAppearance::take(const QString &group, const QString &key, const QVariant &value)
{
    if (group == QLatin1String(appearanceGroup) && key == QLatin1String(schemeKey)) {
        bool ok = false;
        const uint number = value.toUInt(&ok);
        // A value that is no number leaves the last known scheme in place.
        if (!ok)
            return false;
        const ColorScheme scheme = schemeFromPortal(number);
        // An unset optional equals no scheme, so the first answer counts as a change even when it
        // is noPreference.
        if (m_colorScheme == scheme)
            return false;
        m_colorScheme = scheme;
        return true;
    }
    if (group == QLatin1String(interfaceGroup) && key == QLatin1String(animationsKey)) {
        // The type is compared first because toBool() would also accept numbers and strings.
        if (value.userType() != QMetaType::Bool)
            return false;
        const bool enabled = value.toBool();
        if (m_animations == enabled)
            return false;
        m_animations = enabled;
        return true;
    }
    return false;
}
