#pragma once

// What the desktop says about appearance, read from the desktop portal's settings on the session
// bus: the colour scheme ("org.freedesktop.appearance" "color-scheme") and whether animations are
// on ("org.gnome.desktop.interface" "enable-animations"). Both are unknown until the portal has
// answered, and stay unknown without a portal; the portal's change signal keeps them current.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>

#include <optional>

class DesktopAppearance : public QObject {
    Q_OBJECT

public:
    enum class ColorScheme { noPreference, dark, light };

    static constexpr char service[] = "org.freedesktop.portal.Desktop";
    static constexpr char path[] = "/org/freedesktop/portal/desktop";
    static constexpr char interface[] = "org.freedesktop.portal.Settings";

    // Asks the portal on that bus at once, without waiting for the answers.
    explicit DesktopAppearance(const QDBusConnection &bus, QObject *parent = nullptr);
    ~DesktopAppearance() override;

    [[nodiscard]] std::optional<ColorScheme> colorScheme() const { return m_colorScheme; }
    [[nodiscard]] std::optional<bool> animationsEnabled() const { return m_animations; }

    // The portal's number for the scheme (0 none, 1 dark, 2 light); others count as no preference.
    [[nodiscard]] static ColorScheme schemeFromPortal(uint value);

Q_SIGNALS:
    void changed();

private Q_SLOTS:
    // The portal's SettingChanged: group, key and the value as a variant.
    void settingChanged(const QDBusMessage &message);

private:
    void ask(const QString &group, const QString &key);
    // True when the value was one of ours and changed.
    bool take(const QString &group, const QString &key, const QVariant &value);

    QDBusConnection m_bus;
    bool m_watching = false;
    std::optional<ColorScheme> m_colorScheme;
    std::optional<bool> m_animations;
};
