// The global-key self test on a centre that stands in for the desktop: what it reports for a
// free, a refused and a paused centre, and that it leaves the centre holding nothing.

#include "Support/QtPrinters.h"
#include "Velumora/App/SelfTests/HotKeyProbe.h"

#include <gtest/gtest.h>

namespace {

// Refuses every combination or none, and keeps what it was asked to register.
class StandInCenter : public HotKeyCenter {
public:
    bool refuses = false;
    bool paused = false;
    QList<QHash<HotKeyAction, HotKey>> applied;

    [[nodiscard]] bool isPaused() const override { return paused; }
    [[nodiscard]] QSet<HotKeyAction> apply() override
    {
        applied.append(keys());
        QSet<HotKeyAction> taken;
        if (refuses)
            for (auto it = keys().cbegin(); it != keys().cend(); ++it)
                taken.insert(it.key());
        return taken;
    }
};

TEST(HotKeyProbe, ReportsTheTestCombinationAndLetsGoOfIt)
{
    const QHash<HotKeyAction, HotKey> test{{HotKeyAction::playPause, HotKey{111, 4096 | 2048 | 512 | 256}}};
    struct Case {
        const char *name;
        bool refuses;
        bool paused;
        QString verdict;
        int status;
        QList<QHash<HotKeyAction, HotKey>> applied;
    };
    const Case cases[] = {
        {"free", false, false, QStringLiteral("registered"), 0, {test, {}}},
        {"held by another", true, false, QStringLiteral("taken"), 1, {test, {}}},
        // While a combination is being recorded nothing is registered, and nothing is refused.
        {"paused", true, true, QStringLiteral("registered"), 0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StandInCenter center;
        center.refuses = c.refuses;
        center.paused = c.paused;
        center.setKeys({{HotKeyAction::showWindow, HotKey{0, 256}}});
        QString printed;
        QTextStream out(&printed);
        EXPECT_EQ(HotKeyProbe::run(center, out), c.status);
        out.flush();
        EXPECT_EQ(printed, QStringLiteral("Ctrl+Alt+Shift+Super+F12: ") + c.verdict + QStringLiteral("\nLayout names: A S Space Right\n"));
        EXPECT_EQ(center.applied, c.applied);
        EXPECT_TRUE(center.keys().isEmpty());
    }
}

} // namespace
