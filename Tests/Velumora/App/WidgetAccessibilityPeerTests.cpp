// The desktop widget as a screen reader's user meets it, over a real accessibility bus beside the
// running program: every control in it named and saying it can be pressed, and a press of each
// kind (a station, the next station, play/pause) reaching the program.

#include "ProgramAccessibility.h"

#include <QSettings>

#include <gtest/gtest.h>

using namespace ProgramBus;

namespace {

class WidgetAccessibility : public ProgramAccessibility {
protected:
    // The widget's tree once it holds every control (or when the wait is over).
    QList<AccessibilityBus::Node> widgetTree(PeerProcess &widget, const QList<Control> &controls)
    {
        return applicationTree(widget, QStringLiteral("velumora-widget"), controls);
    }

    // Tab, from where the focus is, until the control of the layout that shows has the focus. Read
    // again after each key: a new snapshot from the program makes the station controls anew.
    bool tabInWidgetTo(PeerProcess &widget, const Control &control)
    {
        const auto focused = [&] {
            const QList<AccessibilityBus::Node> nodes = widgetTree(widget, {control});
            return std::any_of(nodes.begin(), nodes.end(), [&](const AccessibilityBus::Node &node) {
                return node.name == control.name && node.role == control.role && a11y.is(node, AccessibilityBus::State::focused);
            });
        };
        for (int k = 0; k < 40; ++k) {
            if (focused())
                return true;
            if (!xdotool({QStringLiteral("key"), QStringLiteral("Tab")}))
                return false;
            PeerTools::waitFor(focused, 300 * slowdown);
        }
        return false;
    }

    bool pressInWidget(PeerProcess &widget, const Control &control)
    {
        const std::optional<AccessibilityBus::Node> node = find(widgetTree(widget, {control}), control);
        return node && a11y.act(*node, QStringLiteral("Press"));
    }
};

TEST_F(WidgetAccessibility, EachControlIsNamedAndEachKindOfPressReachesTheProgram)
{
    // The large size, which has every kind of control.
    QSettings placement(QDir(environment.value(QStringLiteral("XDG_CONFIG_HOME"))).filePath(QStringLiteral("Velumora/Widget.ini")),
                        QSettings::IniFormat);
    placement.setValue(QStringLiteral("size"), QStringLiteral("large"));
    placement.sync();

    PeerProcess program(QStringLiteral("velumora"));
    ASSERT_TRUE(startShowingTheMainWindow(program)) << program.describe().toStdString();
    PeerProcess widget(QStringLiteral("velumora-widget"));
    PeerProcess::Options options;
    options.environment = environment;
    ASSERT_TRUE(widget.start(QStringLiteral(VELUMORA_BINARY_DIR "/velumora-widget"), {}, options));
    const Control play{QStringLiteral("Слухати"), QStringLiteral("push button")};
    const Control next{QStringLiteral("Наступна станція"), QStringLiteral("push button")};
    QList<AccessibilityBus::Node> nodes = widgetTree(widget, {play, next});
    ASSERT_TRUE(holds(nodes, play) && holds(nodes, next)) << shown(nodes).toStdString() << widget.describe().toStdString();
    expectPressablesNamed(nodes, QStringLiteral("the widget"));

    // Each kind of control, pressed as the widget reads in turn: the program carries it out.
    const struct {
        Control control;
        QByteArray done;
    } presses[] = {
        {{QStringLiteral("Слухати Радіо Промінь"), QStringLiteral("push button")}, "Station: Радіо Промінь"},
        {{QStringLiteral("Пауза"), QStringLiteral("push button")}, "Paused"},
        {next, "Station: Радіо Культура"},
    };
    for (const auto &press : presses) {
        EXPECT_TRUE(pressInWidget(widget, press.control))
            << "no «" << press.control.name.toStdString() << "»\n" << shown(widgetTree(widget, {})).toStdString();
        EXPECT_TRUE(program.waitForOutput(press.done, 10000 * slowdown))
            << "«" << press.control.name.toStdString() << "»: " << program.describe().toStdString();
    }

    // The keys alone: Tab to a control, then Enter or Space; Shift+F10 opens the widget's menu
    // and Escape closes it.
    ASSERT_TRUE(xdotool({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"), QStringLiteral("--classname"),
                         QStringLiteral("^velumora-widget$"), QStringLiteral("windowfocus"), QStringLiteral("--sync")}));
    const struct {
        Control control;
        QString key;
        QByteArray done;
    } keys[] = {
        {{QStringLiteral("Попередня станція"), QStringLiteral("push button")}, QStringLiteral("Return"), "Widget: previous"},
        {{QStringLiteral("Слухати Хіт FM"), QStringLiteral("push button")}, QStringLiteral("space"), "Station: Хіт FM"},
    };
    for (const auto &key : keys) {
        ASSERT_TRUE(tabInWidgetTo(widget, key.control)) << "Tab never reaches «" << key.control.name.toStdString() << "»\n"
                                                        << shown(widgetTree(widget, {})).toStdString();
        ASSERT_TRUE(xdotool({QStringLiteral("key"), key.key}));
        EXPECT_TRUE(program.waitForOutput(key.done, 10000 * slowdown)) << key.key.toStdString() << ": " << program.describe().toStdString();
    }
    const Control small{QStringLiteral("Малий"), QStringLiteral("menu item")};
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("shift+F10")}));
    EXPECT_TRUE(holds(widgetTree(widget, {small}), small)) << shown(widgetTree(widget, {})).toStdString();
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
    EXPECT_TRUE(PeerTools::waitFor([&] { return !holds(widgetTree(widget, {}), small); }, 10000 * slowdown)) << "the menu stays open";
    program.stop();
}

} // namespace
