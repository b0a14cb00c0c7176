#include "Support/QtPrinters.h"
#include "VelumoraCore/AppIdentity.h"
#include "VelumoraCore/Updates/ReleaseNotes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <vector>

void PrintTo(const ReleaseNotes &notes, std::ostream *out)
{
    *out << "## " << notes.version.toStdString();
    for (const QString &item : notes.items)
        *out << " | - " << item.toStdString();
}

namespace {

struct NotesCase {
    const char *label;
    const char16_t *text;
    const char *version; // nullptr: no notes
    std::vector<const char *> items;
};

void PrintTo(const NotesCase &c, std::ostream *out)
{
    *out << c.label;
}

class ReleaseNotesLatest : public testing::TestWithParam<NotesCase> {};

TEST_P(ReleaseNotesLatest, ReadsTheNewestEntry)
{
    const NotesCase &c = GetParam();
    std::optional<ReleaseNotes> expected;
    if (c.version) {
        QStringList items;
        for (const char *item : c.items)
            items.append(QString::fromUtf8(item));
        expected = ReleaseNotes{QString::fromUtf8(c.version), items};
    }
    EXPECT_EQ(ReleaseNotes::latest(QString::fromUtf16(c.text)), expected);
}

INSTANTIATE_TEST_SUITE_P(Table, ReleaseNotesLatest, testing::Values(
    NotesCase{"title and two entries", u"# Changes\n\n## 1.2\n\n- One\n- Two\n\n## 1.1\n- Old\n", "1.2", {"One", "Two"}},
    NotesCase{"text before the first heading is ignored", u"- Stray\n  more\nProse\n## 1.0\n- Item\n", "1.0", {"Item"}},
    NotesCase{"blanks around the version", u"##    1.0 beta   \n- Item\n", "1.0 beta", {"Item"}},
    NotesCase{"no blank after the number signs", u"##1.0\n- Item\n", nullptr, {}},
    NotesCase{"indented heading", u"  ## 1.0\n- Item\n", nullptr, {}},
    NotesCase{"heading with prose only", u"## 1.0\nJust words.\n", nullptr, {}},
    NotesCase{"heading alone", u"## 1.0", nullptr, {}},
    NotesCase{"heading of blanks", u"##    \n- Item\n", nullptr, {}},
    NotesCase{"empty text", u"", nullptr, {}},
    NotesCase{"continuation by two blanks", u"## 1.0\n- First part\n  second part\n", "1.0", {"First part second part"}},
    NotesCase{"continuation by a tab", u"## 1.0\n- A\n\tB  \n", "1.0", {"A B"}},
    NotesCase{"indented item continues the item", u"## 1.0\n- Item\n  - nested\n", "1.0", {"Item - nested"}},
    NotesCase{"two blanks after the dash", u"## 1.0\n-  Spaced  \n", "1.0", {" Spaced"}},
    NotesCase{"indented line before any item", u"## 1.0\n  lost\n- Item\n", "1.0", {"Item"}},
    NotesCase{"other forms are ignored", u"## 1.0\n- A\n* star\n### Sub\nProse\n- B\n", "1.0", {"A", "B"}},
    NotesCase{"third-level heading does not end the entry", u"## 1.0\n### Fixed\n- A\n", "1.0", {"A"}},
    NotesCase{"CR LF lines", u"## 1.0\r\n- A\r\n  more\r\n- B\r\n", "1.0", {"A more", "B"}},
    NotesCase{"every newline character ends a line", u"## 1.0\u2028- A\u2029- B\u0085- C\v- D\f- E\r- F", "1.0",
              {"A", "B", "C", "D", "E", "F"}},
    NotesCase{"no-break space trimmed", u"## 1.0\n- A\u00A0\n", "1.0", {"A"}},
    NotesCase{"Ukrainian", u"## 0.1.0\n- Перший випуск\n", "0.1.0", {"Перший випуск"}}));

TEST(ReleaseNotes, BundledReadsTheFileOfTheLanguageOnly)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const auto write = [&](const char *name, const QByteArray &bytes) {
        QFile file(QDir(folder.path()).filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    write("CHANGELOG-uk.md", QStringLiteral("## 2.0\n- Нове\n").toUtf8());
    write("CHANGELOG-de.md", QByteArray("## 2.0\n- Neu \xFF\n"));
    write("CHANGELOG-fr.md", QByteArray("## 2.0\n"));

    EXPECT_EQ(ReleaseNotes::bundled(QStringLiteral("uk"), folder.path()), (ReleaseNotes{"2.0", {"Нове"}}));
    // No English file: nothing, and no other language instead.
    EXPECT_EQ(ReleaseNotes::bundled(QStringLiteral("en"), folder.path()), std::nullopt);
    // Not UTF-8 text; no entry.
    EXPECT_EQ(ReleaseNotes::bundled(QStringLiteral("de"), folder.path()), std::nullopt);
    EXPECT_EQ(ReleaseNotes::bundled(QStringLiteral("fr"), folder.path()), std::nullopt);
    EXPECT_EQ(ReleaseNotes::resourceName(QStringLiteral("en")), QStringLiteral("CHANGELOG-en.md"));
}

// The program carries notes for both site languages, each with the running version on top.
TEST(ReleaseNotes, ProgramCarriesNotesOfItsVersionInBothLanguages)
{
    for (const char *language : {"uk", "en"}) {
        const std::optional<ReleaseNotes> notes = ReleaseNotes::bundled(QString::fromLatin1(language));
        ASSERT_TRUE(notes.has_value()) << language;
        EXPECT_EQ(notes->version, AppIdentity::version()) << language;
        EXPECT_GE(notes->items.size(), 3) << language;
    }
}

} // namespace
