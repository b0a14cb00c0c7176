// What the About window shows: the version line and the notes of the interface's language.
#include "Velumora/App/Shell/AboutContent.h"
#include "VelumoraCore/Localization.h"
#include "VelumoraCore/Updates/SiteLinks.h"

#include <QFile>
#include <QLocale>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(AboutContent, TheVersionLineShowsADashForWhatIsMissing)
{
    // No language is installed here, so the Ukrainian word relies on the process's texts being
    // Ukrainian when the test starts; the language switch test puts them back for this reason.
    EXPECT_EQ(AboutContent::versionText({QStringLiteral("1.4"), QStringLiteral("212")}), QStringLiteral("Версія 1.4 (212)"));
    EXPECT_EQ(AboutContent::versionText({QStringLiteral("1.4"), std::nullopt}), QStringLiteral("Версія 1.4 (\u2014)"));
    // Both parts are missing, and each gets its own dash, so the line keeps its shape.
    EXPECT_EQ(AboutContent::versionText({}), QStringLiteral("Версія \u2014 (\u2014)"));
}

TEST(AboutContent, TheProgramsOwnNotesAreThere)
{
    // No notes folder is set, so the notes come from the default source.
    AboutContent about;
    EXPECT_TRUE(about.hasNotes());
    EXPECT_FALSE(about.notesVersion().isEmpty());
    EXPECT_FALSE(about.notesItems().isEmpty());
    EXPECT_TRUE(about.version().startsWith(QStringLiteral("Версія ")));
    EXPECT_TRUE(about.siteLink().isValid());
    EXPECT_TRUE(about.appPageLink().isValid());
}

TEST(AboutContent, AFolderWithoutNotesForTheLanguageGivesNone)
{
    QTemporaryDir folder;
    AboutContent about;
    about.setNotesFolder(folder.path());
    // An empty folder must not fall back to the program's own notes.
    EXPECT_FALSE(about.hasNotes());
    EXPECT_TRUE(about.notesItems().isEmpty());

    QFile notes(folder.filePath(QStringLiteral("CHANGELOG-") + SiteLinks::currentLanguage() + QStringLiteral(".md")));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    // The heading gives the version "2.0", and each list line gives one item without its "- ".
    notes.write("## 2.0\n\n- One\n- Two\n");
    notes.close();
    // The file was written after this folder was first set. Going through an empty path makes the
    // next call a real change, so the check does not depend on what setting the same path twice
    // does.
    about.setNotesFolder(QString());
    about.setNotesFolder(folder.path());
    EXPECT_TRUE(about.hasNotes());
    EXPECT_EQ(about.notesVersion(), QStringLiteral("2.0"));
    EXPECT_EQ(about.notesItems(), (QStringList{QStringLiteral("One"), QStringLiteral("Two")}));
}


// The program sets the locale together with the interface language; a window made before a
// switch then shows the notes, texts and links of the new language, not the old notes under new
// headings.
TEST(AboutContent, FollowsASwitchOfTheInterfaceLanguage)
{
    QTemporaryDir folder;
    for (const auto &[language, notes] : {std::pair{"uk", "## 2.0\n\n- Нове\n"}, std::pair{"en", "## 2.0\n\n- New\n"}}) {
        QFile file(folder.filePath(QStringLiteral("CHANGELOG-%1.md").arg(QLatin1String(language))));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The file is closed by its destructor at the end of each pass, so both are complete on
        // disk before the folder is read.
        file.write(notes);
    }
    // A default-constructed QLocale copies the current default, kept here for the last line.
    const QLocale before;
    QLocale::setDefault(QLocale(QStringLiteral("uk")));
    Localization::install(QStringLiteral("uk"));
    AboutContent about;
    about.setNotesFolder(folder.path());
    EXPECT_EQ(about.notesItems(), QStringList{QStringLiteral("Нове")});
    EXPECT_EQ(AboutContent::authorLabel(), QStringLiteral("Створено:"));
    EXPECT_TRUE(AboutContent::siteLink().toString().endsWith(QLatin1String("/uk/")));

    // The spy counts only signals sent after it is made, so it must exist before the switch.
    QSignalSpy texts(&about, &AboutContent::textsChanged);
    Localization::install(QStringLiteral("en"));
    QLocale::setDefault(QLocale(QStringLiteral("en")));
    // Waiting runs the event loop, so a change announced by a posted event arrives too; a signal
    // already sent during the switch ends the wait at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !texts.isEmpty(); }, 5000));
    EXPECT_EQ(about.notesItems(), QStringList{QStringLiteral("New")});
    EXPECT_EQ(AboutContent::authorLabel(), QStringLiteral("Made by"));
    EXPECT_TRUE(AboutContent::siteLink().toString().endsWith(QLatin1String("/en/")));

    // Translations and the default locale belong to the whole process, so tests that run later
    // would otherwise see English.
    Localization::install(QStringLiteral("uk"));
    QLocale::setDefault(before);
}

} // namespace
