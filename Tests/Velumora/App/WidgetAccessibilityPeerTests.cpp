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
        QList<AccessibilityBus::Node> nodes;
        PeerTools::waitFor(
            [&] {
                for (const AccessibilityBus::Node &app : a11y.applications()) {
                    if (app.name != QStringLiteral("velumora-widget"))
                        continue;
                    nodes = a11y.tree(app);
                    return std::all_of(controls.begin(), controls.end(), [&](const Control &control) { return holds(nodes, control); });
                }
                return !widget.isRunning();
            },
            20000 * slowdown);
        return nodes;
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
    program.stop();
}

} // namespace
