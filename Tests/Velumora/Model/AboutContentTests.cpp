// What the About window shows: the version line and the notes of the interface's language.
#include "Velumora/App/AppUpdater.h"
#include "Velumora/Model/AboutContent.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The two parts are filled in separately: a missing build leaves the version in place, and an
// empty value gives a dash for both.
TEST(AboutContent, TheVersionLineShowsADashForWhatIsMissing)
{
    EXPECT_EQ(AboutContent::versionText({QStringLiteral("1.4"), QStringLiteral("212")}), QStringLiteral("Версія 1.4 (212)"));
    EXPECT_EQ(AboutContent::versionText({QStringLiteral("1.4"), std::nullopt}), QStringLiteral("Версія 1.4 (\u2014)"));
    EXPECT_EQ(AboutContent::versionText({}), QStringLiteral("Версія \u2014 (\u2014)"));
}

TEST(AboutContent, TheProgramsOwnNotesAreThere)
{
    AboutContent about;
    EXPECT_TRUE(about.hasNotes());
    EXPECT_FALSE(about.notesVersion().isEmpty());
    EXPECT_FALSE(about.notesItems().isEmpty());
    EXPECT_TRUE(about.version().startsWith(QStringLiteral("Версія ")));
    EXPECT_TRUE(about.siteLink().isValid());
    EXPECT_TRUE(about.appPageLink().isValid());
}

// The same folder is read twice, first empty and then with a notes file in it.
TEST(AboutContent, AFolderWithoutNotesForTheLanguageGivesNone)
{
    QTemporaryDir folder;
    AboutContent about;
    about.setNotesFolder(folder.path());
    EXPECT_FALSE(about.hasNotes());
    EXPECT_TRUE(about.notesItems().isEmpty());

    // The name is built from the current language, so the test does not depend on which one is
    // set.
    QFile notes(folder.filePath(QStringLiteral("CHANGELOG-") + AppUpdater::siteLanguage() + QStringLiteral(".md")));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("## 2.0\n\n- One\n- Two\n");
    // Closing writes out the buffered text before the notes are read.
    notes.close();
    // The path itself has not changed since the first call; passing through an empty one makes the
    // next call a real change, so the new file is read.
    about.setNotesFolder(QString());
    about.setNotesFolder(folder.path());
    EXPECT_TRUE(about.hasNotes());
    EXPECT_EQ(about.notesVersion(), QStringLiteral("2.0"));
    EXPECT_EQ(about.notesItems(), (QStringList{QStringLiteral("One"), QStringLiteral("Two")}));
}

} // namespace
