#pragma once

// Light or dark, and whether to animate, for every view: the desktop portal's answers where there
// is a portal, else the palette's window lightness and the program's own reduce-motion setting.
// QML reads the one instance as the singleton Appearance; Theme builds its colours on it.
//
// When the desktop asks for dark (or light) while the palette Qt was given is the other way (no
// platform theme translates the portal's choice for Qt), the application gets a Fusion palette of
// the asked kind, so that controls and our own colours agree; when the desktop comes back to the
// kind of the palette it was given, that palette returns.

#include "Platform/DesktopAppearance.h"

#include <QColor>
#include <QObject>
#include <QPalette>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class QJSEngine;
class QQmlEngine;

class Appearance : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(bool dark
               READ dark
               NOTIFY darkChanged)
    Q_PROPERTY(bool reduceMotion
               READ reduceMotion
               NOTIFY reduceMotionChanged)
    Q_PROPERTY(bool ownReduceMotion
               READ ownReduceMotion
               WRITE setOwnReduceMotion
               NOTIFY ownReduceMotionChanged)

public:
    // Watches the desktop through that source (none: the palette and our setting alone).
    explicit Appearance(std::unique_ptr<DesktopAppearance> desktop, QObject *parent = nullptr);
    ~Appearance() override;

    // The program's instance, over the session bus; made on first use.
    [[nodiscard]] static Appearance *instance();
    // Tests hand in their own; the caller keeps ownership. nullptr goes back to the program's.
    static void setInstance(Appearance *appearance);
    static Appearance *create(QQmlEngine *, QJSEngine *);

    // Qt Quick Controls in the Fusion style; once, before the first QML engine is made.
    static void chooseStyle();

    [[nodiscard]] bool dark() const { return m_dark; }
    [[nodiscard]] bool reduceMotion() const { return m_reduceMotion; }
    [[nodiscard]] bool ownReduceMotion() const { return m_ownReduceMotion; }
    void setOwnReduceMotion(bool reduce);

    // The rules, on their own.
    [[nodiscard]] static bool isDark(std::optional<DesktopAppearance::ColorScheme> desktop, const QColor &window);
    [[nodiscard]] static bool reducesMotion(std::optional<bool> desktopAnimations, bool own);
    // A Fusion palette of that kind, with the accent of the given palette kept.
    [[nodiscard]] static QPalette palette(bool dark, const QPalette &from);

Q_SIGNALS:
    void darkChanged();
    void reduceMotionChanged();
    void ownReduceMotionChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void update();

    std::unique_ptr<DesktopAppearance> m_desktop;
    bool m_dark = false;
    bool m_reduceMotion = false;
    bool m_ownReduceMotion = false;
    bool m_applying = false;
    // The application's palette before we replaced it.
    std::optional<QPalette> m_given;
};
