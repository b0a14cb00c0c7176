// The widget program speaks the interface language the listener chose in the program, whatever
// the system's, and follows a new choice while it shows: its labels read over the accessibility
// bus, on a private X server and session bus.

#include "Support/AccessibleDesktop.h"
#include "Support/PeerTools.h"
#include "Support/ProgramRuns.h"
#include "VelumoraCore/WidgetShared.h"
#include "VelumoraCore/WidgetSnapshot.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int slowdown = PeerTools::sanitizerSlowdown;

struct Labels {
    const char *language; // what the program's setting holds; none: follow the system
    QString status;
    QString header;
    QString play;
};

class WidgetLanguage : public testing::Test, protected AccessibleDesktop {
protected:
    void SetUp() override
    {
        VELUMORA_SKIP_WITHOUT(AccessibleDesktop::programs());
        const auto started = startDesktop(QSize(1280, 800));
        ASSERT_TRUE(started) << started.error();
        writeSnapshot();
    }

    // No run printed a QML or meta-object warning.
    void TearDown() override { m_widgets.stopAndCheck(); }

    // A station on air and the listener's favourites, as the program writes them.
    void writeSnapshot()
    {
        WidgetSnapshot snapshot;
        snapshot.state = WidgetSnapshot::State::playing;
        snapshot.station = WidgetSnapshot::Item{QStringLiteral("test-fm"), QStringLiteral("Test FM"), std::nullopt};
        snapshot.stations = {*snapshot.station};
        snapshot.stationsAreFavorites = true;
        const QString folder = WidgetShared::folder(home.filePath(QStringLiteral("data/Velumora")));
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile file(QDir(folder).filePath(QLatin1String(WidgetShared::snapshotFile)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        ASSERT_TRUE(snapshot.encoded());
        file.write(*snapshot.encoded());
    }

    // The program's settings with that language chosen (none: the key absent), written as the
    // program writes them: a new file renamed over the old one.
    void chooseLanguage(const char *language)
    {
        const QString folder = home.filePath(QStringLiteral("config/Velumora"));
        ASSERT_TRUE(QDir().mkpath(folder));
        QJsonObject settings{{QStringLiteral("volume"), 0.5}};
        if (language)
            settings.insert(QStringLiteral("interfaceLanguage"), QLatin1String(language));
        QSaveFile file(folder + QStringLiteral("/settings.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(settings).toJson());
        ASSERT_TRUE(file.commit());
    }

    // Whether the widget's tree shows every label of the language, within the wait.
    bool shows(const Labels &labels)
    {
        return PeerTools::waitFor([&] {
            for (const AccessibilityBus::Node &app : a11y.applications()) {
                if (app.name != QStringLiteral("velumora-widget"))
                    continue;
                m_seen = a11y.tree(app);
                const auto has = [&](const QString &name, const QString &role) {
                    return std::any_of(m_seen.begin(), m_seen.end(),
                                       [&](const AccessibilityBus::Node &node) { return node.name == name && node.role == role; });
                };
                return has(labels.status, QStringLiteral("label")) && has(labels.header, QStringLiteral("label"))
                    && has(labels.play, QStringLiteral("push button"));
            }
            return !widget().isRunning();
        }, 20000 * slowdown) && widget().isRunning();
    }

    [[nodiscard]] std::string seen() const
    {
        QStringList lines;
        for (const AccessibilityBus::Node &node : m_seen)
            lines << node.role + QStringLiteral(" «") + node.name + QStringLiteral("»");
        return lines.join(QLatin1Char('\n')).toStdString() + '\n' + widget().describe().toStdString();
    }

    // A new run of the widget in a system of that language, the one before ended.
    void startWidget(const QString &systemLanguage)
    {
        if (!m_widgets.isEmpty())
            widget().stop();
        QProcessEnvironment system = environment;
        system.insert(QStringLiteral("LANG"), systemLanguage);
        system.insert(QStringLiteral("LANGUAGE"), systemLanguage.section(QLatin1Char('.'), 0, 0));
        ASSERT_TRUE(m_widgets.start(QStringLiteral("velumora-widget"), {}, system, QStringLiteral("velumora-widget")));
    }
    [[nodiscard]] PeerProcess &widget() const { return m_widgets.last(); }

private:
    ProgramRuns m_widgets;
    QList<AccessibilityBus::Node> m_seen;
};

const Labels english{"en", QStringLiteral("ON AIR NOW"), QStringLiteral("FAVOURITES"), QStringLiteral("Pause")};
const Labels ukrainian{"uk", QStringLiteral("ЗАРАЗ В ЕФІРІ"), QStringLiteral("УЛЮБЛЕНІ"), QStringLiteral("Пауза")};

// Each choice against a system of the other language, then the other choice while it shows, then
// none: the system's language again.
TEST_F(WidgetLanguage, TheLabelsFollowTheProgramsInterfaceLanguageAndANewChoiceAtOnce)
{
    const struct {
        Labels first;
        const char *system;
        Labels second;
    } cases[] = {
        {english, "uk_UA.UTF-8", ukrainian},
        {ukrainian, "en_US.UTF-8", english},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.first.language);
        chooseLanguage(test.first.language);
        startWidget(QString::fromLatin1(test.system));
        EXPECT_TRUE(shows(test.first)) << seen();
        chooseLanguage(test.second.language);
        EXPECT_TRUE(shows(test.second)) << seen();
        // No choice: the system's language, which is the first one's other.
        chooseLanguage(nullptr);
        EXPECT_TRUE(shows(test.second)) << seen();
    }
}

} // namespace
