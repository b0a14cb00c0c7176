// The self tests of the model and the library, run as a script would run them: their lines,
// their status, and that they leave the listener's settings and data alone.

#include "ProgramRun.h"
#include "Support/QtPrinters.h"
#include "Velumora/App/SelfTests/CatalogProbe.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Gives each test a fresh home folder and an environment that points the program at it. A test
// adjusts the environment if it needs to, runs the program with one probe argument, then checks
// the exit status, the printed lines and the files left behind.
class ModelProbeCommandTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so the program is not started
        // with a home that does not exist.
        ASSERT_TRUE(home.isValid());
        environment.insert(QStringLiteral("HOME"), home.path());
        // The XDG folders are set besides HOME because values inherited from the session would
        // take precedence over it and lead the program to the real settings.
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
        // A catalog named in the tester's own environment would change the stations found. The one
        // test that needs another catalog sets the variable itself.
        environment.remove(QString::fromLatin1(CatalogProbe::catalogVariable));
    }

    // Everything the runs left in the listener's home.
    [[nodiscard]] QStringList leftAtHome() const
    {
        QStringList files;
        // Hidden files count too, since settings are often kept in dot files. Folders are not
        // listed, so an empty one left behind goes unnoticed.
        QDirIterator walk(home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (walk.hasNext())
            files << QDir(home.path()).relativeFilePath(walk.next());
        return files;
    }

    // The environment is read at each call, so a test has to change it before the run it is meant
    // for.
    ProgramRun velumora(const QStringList &arguments) const { return ProgramRun::velumora(arguments, environment); }

    QTemporaryDir home;
    // Starts as a copy of the session's environment. The changes reach the started program and not
    // the test process.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
};

TEST_F(ModelProbeCommandTest, TheSearchListsTheFirstSixStationsFound)
{
    struct Case {
        QString query;
        QString count; // what follows the query in the first line
        qsizetype stationLines;
    };
    const Case cases[] = {
        {QStringLiteral("kiss"), QStringLiteral(": 1 stations"), 1},
        {QStringLiteral("zzzz-nothing"), QStringLiteral(": 0 stations"), 0},
        {QStringLiteral("rock"), QString(), 6},
    };
    // The first line sums up the search and each further line is one station. For "rock" the count
    // is left open, so a catalog with more or fewer matches still passes as long as six are
    // listed.
    for (const Case &c : cases) {
        const ProgramRun run = velumora({QStringLiteral("--probe-search"), c.query});
        ASSERT_EQ(run.status, 0) << run.describe().toStdString();
        // One summary line plus the stations: 2 lines for "kiss", 1 for the query without matches,
        // 7 for "rock".
        ASSERT_EQ(run.lines.size(), 1 + c.stationLines) << run.describe().toStdString();
        EXPECT_TRUE(run.lines[0].startsWith(QLatin1Char('"') + c.query + QStringLiteral("\"") + c.count)) << run.lines[0].toStdString();
        // The time differs from run to run, so only the text around it is compared.
        EXPECT_TRUE(run.lines[0].contains(QStringLiteral(" stations (first search "))) << run.lines[0].toStdString();
        EXPECT_TRUE(run.lines[0].endsWith(QStringLiteral(" ms)"))) << run.lines[0].toStdString();
        // Two separators mean three fields: name, country and tags. With no stations mid(1) is
        // empty and nothing is checked.
        for (const QString &line : run.lines.mid(1))
            EXPECT_EQ(line.count(QStringLiteral(" \u00B7 ")), 2) << line.toStdString();
    }
    // value(1) gives an empty string when the line is missing, so the test fails without reading
    // past the end.
    EXPECT_EQ(velumora({QStringLiteral("--probe-search"), QStringLiteral("kiss")}).lines.value(1),
              QStringLiteral("  Kiss FM \u00B7 UA \u00B7 dance, electronic, house"));
    EXPECT_EQ(leftAtHome(), QStringList());
}

TEST_F(ModelProbeCommandTest, TheSleepTimerArmsByTheNextTitleFadesAndPauses)
{
    const ProgramRun run = velumora({QStringLiteral("--probe-sleep-timer")});
    ASSERT_EQ(run.status, 0) << run.describe().toStdString();
    // Halfway through the two-second fade the level is 0.25, lower than the 0.5 of a straight
    // line.
    EXPECT_EQ(run.lines, (QStringList{QStringLiteral("Armed by the next title: true; fade after 1 s of 2: 0.25; paused: true"),
                                      QStringLiteral("Sleep timer OK")}));
    EXPECT_TRUE(run.errors.isEmpty()) << run.errors.toStdString();
    EXPECT_EQ(leftAtHome(), QStringList());
}

TEST_F(ModelProbeCommandTest, WithoutItsSampleStationTheSleepTimerFailsSilently)
{
    QFile catalog(home.filePath(QStringLiteral("catalog.json")));
    ASSERT_TRUE(catalog.open(QIODevice::WriteOnly));
    // A well-formed catalog with no stations, so what fails is the search for the sample station
    // and not the reading of the file.
    catalog.write(R"({"version": 1, "stations": []})");
    catalog.close();
    environment.insert(QString::fromLatin1(CatalogProbe::catalogVariable), catalog.fileName());
    const ProgramRun run = velumora({QStringLiteral("--probe-sleep-timer")});
    EXPECT_EQ(run.status, 1) << run.describe().toStdString();
    // With no line printed, a script has the exit status to go by.
    EXPECT_TRUE(run.lines.isEmpty()) << run.describe().toStdString();
}

TEST_F(ModelProbeCommandTest, TheLibraryIsSavedAndReadBackInTheFolderGiven)
{
    // Placed inside the temporary home so that one walk over it finds both the library and any
    // file written elsewhere there.
    const QString folder = home.filePath(QStringLiteral("probe-library"));
    const ProgramRun first = velumora({QStringLiteral("--probe-library"), folder});
    ASSERT_EQ(first.status, 0) << first.describe().toStdString();
    EXPECT_EQ(first.lines, (QStringList{QStringLiteral("Migrated: [\"ukrainian-radio\", \"radio-promin\"]"),
                                        QStringLiteral("Saved: 2 at the top, folders [\"Вечір\"], stations 3"),
                                        QStringLiteral("Own station kept: Мій потік, artwork 512×512"), QStringLiteral("Library OK")}));
    // A second run starts from what the first one stored.
    const ProgramRun second = velumora({QStringLiteral("--probe-library"), folder});
    ASSERT_EQ(second.status, 0) << second.describe().toStdString();
    ASSERT_FALSE(second.lines.isEmpty());
    EXPECT_TRUE(second.lines[0].startsWith(QStringLiteral("Migrated: [\"ukrainian-radio\", \"radio-promin\", \"own:")))
        << second.lines[0].toStdString();
    // Against the first run there is one more entry at the top, one more station and a second
    // folder of the same name: stored content is kept and added to, not overwritten.
    EXPECT_EQ(second.lines.value(1), QStringLiteral("Saved: 3 at the top, folders [\"Вечір\", \"Вечір\"], stations 4"));
    // Only the folder given was written.
    for (const QString &file : leftAtHome())
        EXPECT_TRUE(file.startsWith(QStringLiteral("probe-library/"))) << file.toStdString();
}

TEST_F(ModelProbeCommandTest, ALibraryThatCannotBeWrittenFails)
{
    // A file where the folder should be.
    QFile blocker(home.filePath(QStringLiteral("blocked")));
    // Opening for writing creates the file. A folder cannot be made at a path taken by a file,
    // whatever rights the user has, so this also fails for root.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const ProgramRun run = velumora({QStringLiteral("--probe-library"), blocker.fileName()});
    EXPECT_EQ(run.status, 1) << run.describe().toStdString();
    ASSERT_FALSE(run.lines.isEmpty()) << run.describe().toStdString();
    EXPECT_EQ(run.lines.last(), QStringLiteral("Library FAILED: nothing saved in ") + blocker.fileName());
}

TEST_F(ModelProbeCommandTest, WithoutRoomForTestSettingsNoTestRuns)
{
    // A folder where nobody, not even root, makes folders (a missing one would fall back to /tmp).
    environment.insert(QStringLiteral("TMPDIR"), QStringLiteral("/proc"));
    // One command line for each probe in these tests, since each needs temporary settings before
    // it can start.
    const QStringList cases[] = {
        {QStringLiteral("--probe-search"), QStringLiteral("kiss")},
        {QStringLiteral("--probe-sleep-timer")},
        {QStringLiteral("--probe-library"), home.filePath(QStringLiteral("lib"))},
    };
    for (const QStringList &arguments : cases) {
        const ProgramRun run = velumora(arguments);
        EXPECT_EQ(run.status, 1) << run.describe().toStdString();
        // The whole output is this one line, so the probe stopped before printing any result of
        // its own.
        EXPECT_EQ(run.lines, QStringList{QStringLiteral("cannot open test settings")}) << run.describe().toStdString();
    }
    EXPECT_EQ(leftAtHome(), QStringList());
}

} // namespace
