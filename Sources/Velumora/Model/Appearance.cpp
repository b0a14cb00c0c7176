/*
 * Decides whether the program looks dark and whether it reduces motion, from the desktop's
 * settings, Qt's palette and the program's own switch. A change of any of these leads to update(),
 * which asks the pure rules isDark() and reducesMotion(), replaces the application palette where
 * it contradicts the desktop's choice, and signals only results that differ from the stored ones.
 * instance() hands out one shared object, which create() passes to QML, unless setInstance() has
 * put another in its place.
 */
#include "Velumora/Model/Appearance.h"

#include <QDBusConnection>
#include <QEvent>
#include <QGuiApplication>
#include <QJSEngine>
#include <QQuickStyle>

namespace {

// Not owned: setInstance() only stores the pointer, and the destructor of that object clears it.
Appearance *injected = nullptr;

// The running application when it has a GUI; tests of the rules run without one.
QGuiApplication *guiApplication()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance());
}

} // namespace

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
    // Made on the first call that finds no injected object; the application is its parent and
    // deletes it.
    static Appearance *program = [] {
        auto *made = new Appearance(std::make_unique<DesktopAppearance>(QDBusConnection::sessionBus()),
                                     QCoreApplication::instance());
        return made;
    }();
    return program;
}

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
    // Announces the switch itself; reduceMotionChanged follows from update() only if the effective
    // result changes, which the switch cannot cause while the desktop states its own setting.
    Q_EMIT ownReduceMotionChanged();
    update();
}

bool Appearance::isDark(std::optional<DesktopAppearance::ColorScheme> desktop, const QColor &window)
{
    if (desktop == DesktopAppearance::ColorScheme::dark)
        return true;
    if (desktop == DesktopAppearance::ColorScheme::light)
        return false;
    // No preference and no answer both end here: a window of #efeff1 has lightness 0.94 and is
    // light, #2b2b2e has 0.17 and is dark.
    return window.lightnessF() < 0.5;
}

bool Appearance::reducesMotion(std::optional<bool> desktopAnimations, bool own)
{
    // The desktop's answer wins: animations on with own true still gives false.
    return desktopAnimations ? !*desktopAnimations : own;
}

QPalette Appearance::palette(bool dark, const QPalette &from)
{
    const QColor accent = from.color(QPalette::Active, QPalette::Highlight);
    QPalette result;
    if (dark) {
        const QColor window(0x2b, 0x2b, 0x2e), base(0x1f, 0x1f, 0x22), text(0xee, 0xee, 0xf0);
        result = QPalette(text, window);
        result.setColor(QPalette::Base, base);
        result.setColor(QPalette::AlternateBase, window.lighter(115));
        result.setColor(QPalette::Text, text);
        result.setColor(QPalette::ButtonText, text);
        result.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3e));
        result.setColor(QPalette::ToolTipBase, base);
        result.setColor(QPalette::ToolTipText, text);
        result.setColor(QPalette::PlaceholderText, QColor(0x8e, 0x8e, 0x93));
        // setColor() without a group writes every group, so the disabled shades must come after
        // the general ones.
        result.setColor(QPalette::Disabled, QPalette::Text, QColor(0x78, 0x78, 0x7e));
        result.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x78, 0x78, 0x7e));
        result.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x78, 0x78, 0x7e));
    } else {
        const QColor window(0xef, 0xef, 0xf1), text(0x1d, 0x1d, 0x1f);
        result = QPalette(text, window);
        result.setColor(QPalette::Base, Qt::white);
        result.setColor(QPalette::Text, text);
        result.setColor(QPalette::ButtonText, text);
    }
    result.setColor(QPalette::Highlight, accent);
    result.setColor(QPalette::HighlightedText, Qt::white);
    return result;
}

bool Appearance::eventFilter(QObject *watched, QEvent *event)
{
    // A filter on the application sees the events of other objects too, hence the check of
    // watched. m_applying keeps the palette set by update() from calling it again.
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
        m_applying = true;
        // With a light palette and a dark desktop, m_given keeps the light one and a dark one is
        // set; once the desktop turns light, the kept palette is put back and m_given emptied.
        if (m_given && isDarkPalette(*m_given) == dark) {
            QGuiApplication::setPalette(*m_given);
            m_given.reset();
        } else {
            if (!m_given)
                m_given = current;
            QGuiApplication::setPalette(palette(dark, current));
        }
        m_applying = false;
    }
    if (dark != m_dark) {
        // Stored before the signal, so an update() started by a handler compares with the new
        // value.
        m_dark = dark;
        Q_EMIT darkChanged();
    }
    const bool reduce = reducesMotion(m_desktop ? m_desktop->animationsEnabled() : std::nullopt, m_ownReduceMotion);
    if (reduce != m_reduceMotion) {
        m_reduceMotion = reduce;
        Q_EMIT reduceMotionChanged();
    }
}
