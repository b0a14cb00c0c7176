/*
 * Decides whether the program looks dark and whether it moves less, from the desktop's settings,
 * Qt's palette and the program's own switch. Desktop changes, palette events and the switch all
 * lead to update(), which works out both answers again, replaces the application palette if it
 * contradicts the desktop's choice, and signals only what changed. The rules themselves are static
 * functions without state. QML and C++ share one object through instance(), unless another was set
 * in its place.
 */
#include "Velumora/Views/Appearance.h"

#include <QDBusConnection>
#include <QEvent>
#include <QGuiApplication>
#include <QJSEngine>
#include <QQuickStyle>

namespace {

// Not owned: whoever sets it keeps it alive, and the destructor clears it if it is still the one
// in use.
Appearance *injected = nullptr;

// The running application when it has a GUI; tests of the rules run without one.
QGuiApplication *guiApplication()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance());
}

} // namespace

// The desktop may be null; the palette and the program's own switch then decide alone. The closing
// update() sets the first values before anyone can be connected.
Appearance::Appearance(std::unique_ptr<DesktopAppearance> desktop, QObject *parent)
    : QObject(parent), m_desktop(std::move(desktop))
{
    if (m_desktop)
        connect(m_desktop.get(), &DesktopAppearance::changed, this, &Appearance::update);
    if (QGuiApplication *application = guiApplication())
        application->installEventFilter(this);
    update();
}

Appearance::~Appearance()
{
    if (injected == this)
        injected = nullptr;
}

Appearance *Appearance::instance()
{
    if (injected)
        return injected;
    // Made on first use and owned by the application object, so it should first be asked for once
    // that exists.
    static Appearance *program = [] {
        auto *made = new Appearance(std::make_unique<DesktopAppearance>(QDBusConnection::sessionBus()),
                                     QCoreApplication::instance());
        return made;
    }();
    return program;
}

// Null brings back the program's own object at the next instance() call.
void Appearance::setInstance(Appearance *appearance)
{
    injected = appearance;
}

Appearance *Appearance::create(QQmlEngine *, QJSEngine *)
{
    Appearance *shared = instance();
    // The engine must not delete what the program owns.
    QJSEngine::setObjectOwnership(shared, QJSEngine::CppOwnership);
    return shared;
}

void Appearance::chooseStyle()
{
    QQuickStyle::setStyle(QStringLiteral("Fusion"));
}

void Appearance::setOwnReduceMotion(bool reduce)
{
    if (m_ownReduceMotion == reduce)
        return;
    m_ownReduceMotion = reduce;
    Q_EMIT ownReduceMotionChanged();
    update();
}

// No preference and no answer both fall through to the window colour's lightness. The windows made
// by palette() read back as their own kind, about 0.17 for the dark one and 0.94 for the light
// one, and update() relies on that.
bool Appearance::isDark(std::optional<DesktopAppearance::ColorScheme> desktop, const QColor &window)
{
    if (desktop == DesktopAppearance::ColorScheme::dark)
        return true;
    if (desktop == DesktopAppearance::ColorScheme::light)
        return false;
    return window.lightnessF() < 0.5;
}

// The desktop's answer wins both ways: with its animations on, the own switch has no effect.
bool Appearance::reducesMotion(std::optional<bool> desktopAnimations, bool own)
{
    return desktopAnimations ? !*desktopAnimations : own;
}

QPalette Appearance::palette(bool dark, const QPalette &from)
{
    // The accent is the one colour kept from the given palette; the others are fixed or derived
    // from fixed ones.
    const QColor accent = from.color(QPalette::Active, QPalette::Highlight);
    const QColor window = dark ? QColor(0x2b, 0x2b, 0x2e) : QColor(0xef, 0xef, 0xf1);
    const QColor button = dark ? QColor(0x3a, 0x3a, 0x3e) : QColor(0xf6, 0xf6, 0xf8);
    const QColor base = dark ? QColor(0x1f, 0x1f, 0x22) : QColor(Qt::white);
    const QColor text = dark ? QColor(0xee, 0xee, 0xf0) : QColor(0x1d, 0x1d, 0x1f);
    const QColor faint = dark ? QColor(0x8a, 0x8a, 0x90) : QColor(0xa0, 0xa0, 0xa6);
    // The bevel shades come from the button face, as Fusion draws its frames and gradients with them.
    const QColor light = button.lighter(dark ? 130 : 150);
    const QColor shade = button.darker(dark ? 160 : 200);
    const QColor mid = button.darker(dark ? 130 : 150);
    // The arguments go by position: window text, button, light, dark, mid, text, bright text,
    // base, window. They fill all groups alike, and the loop then sets the remaining roles and the
    // disabled look.
    QPalette result(text, button, light, shade, mid, text, dark ? QColor(Qt::white) : QColor(Qt::black), base, window);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        result.setColor(group, QPalette::Midlight, button.lighter(dark ? 115 : 125));
        result.setColor(group, QPalette::Shadow, dark ? QColor(Qt::black) : QColor(0x76, 0x76, 0x7a));
        result.setColor(group, QPalette::ButtonText, disabled ? faint : text);
        result.setColor(group, QPalette::WindowText, disabled ? faint : text);
        result.setColor(group, QPalette::Text, disabled ? faint : text);
        result.setColor(group, QPalette::Base, disabled ? window : base);
        result.setColor(group, QPalette::AlternateBase, dark ? window.lighter(115) : window.darker(104));
        result.setColor(group, QPalette::ToolTipBase, dark ? base : QColor(0xff, 0xff, 0xf4));
        result.setColor(group, QPalette::ToolTipText, text);
        result.setColor(group, QPalette::PlaceholderText, dark ? QColor(0x8e, 0x8e, 0x93) : QColor(0x8a, 0x8a, 0x8e));
        result.setColor(group, QPalette::Highlight, disabled ? mid : accent);
        result.setColor(group, QPalette::HighlightedText, Qt::white);
        result.setColor(group, QPalette::Link, accent);
        // A factor below 100 makes darker() lighten, so visited links get brighter on dark and
        // deeper on light.
        result.setColor(group, QPalette::LinkVisited, accent.darker(dark ? 90 : 130));
    }
    return result;
}

bool Appearance::eventFilter(QObject *watched, QEvent *event)
{
    // A filter on the application object sees the events of every object in its thread, hence the
    // check of the receiver. Events are only watched, not swallowed.
    if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationPaletteChange && !m_applying)
        update();
    return QObject::eventFilter(watched, event);
}

void Appearance::update()
{
    const auto scheme = m_desktop ? m_desktop->colorScheme() : std::nullopt;
    QGuiApplication *application = guiApplication();
    const QPalette current = application ? QGuiApplication::palette() : QPalette();
    const auto isDarkPalette = [](const QPalette &palette) {
        return palette.color(QPalette::Active, QPalette::Window).lightnessF() < 0.5;
    };
    const bool dark = isDark(scheme, current.color(QPalette::Active, QPalette::Window));
    // The desktop chose, and Qt's palette says otherwise: give the program the chosen kind, or the
    // palette it was given when that is of the chosen kind.
    if (application && scheme && *scheme != DesktopAppearance::ColorScheme::noPreference &&
        dark != isDarkPalette(current)) {
        // A palette event delivered while setPalette() runs would come back through eventFilter()
        // into update().
        m_applying = true;
        // Light palette given, desktop turns dark: the light one is kept in m_given and a dark one
        // set. When the desktop turns light again, the kept one is put back and forgotten.
        if (m_given && isDarkPalette(*m_given) == dark) {
            QGuiApplication::setPalette(*m_given);
            m_given.reset();
        } else {
            // Kept only once, so a palette made here does not take the place of the one first
            // given.
            if (!m_given)
                m_given = current;
            QGuiApplication::setPalette(palette(dark, current));
        }
        m_applying = false;
    }
    // The palette is already in place and the field set before the signal, so listeners read
    // matching values.
    if (dark != m_dark) {
        m_dark = dark;
        Q_EMIT darkChanged();
    }
    const bool reduce = reducesMotion(m_desktop ? m_desktop->animationsEnabled() : std::nullopt, m_ownReduceMotion);
    if (reduce != m_reduceMotion) {
        m_reduceMotion = reduce;
        Q_EMIT reduceMotionChanged();
    }
}
