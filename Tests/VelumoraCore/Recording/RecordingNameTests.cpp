/*
 * Tests how a recording gets its path in two steps. RecordingName::path fills a template from
 * station, track, time and number and cleans the result into a relative path;
 * RecordingName::underFolder then joins such a path to the recordings folder, follows links and
 * refuses what ends up in the wrong place. Tables of cases drive the first step, with ordinary and
 * hostile text and with lengths around the byte limit, and a fixture with real folders and links
 * drives the second. The last test runs both in a row.
 */
#include "Support/QtPrinters.h"
#include "VelumoraCore/Recording/RecordingName.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <string>
#include <vector>

namespace {

// Zone handed to most calls, so that the expected times do not depend on the zone of the machine
// running the tests.
const QTimeZone kyiv("Europe/Kyiv");
// 2026-03-07 09:05:07 in Kyiv (UTC+2 in winter).
const QDateTime start(QDate(2026, 3, 7), QTime(7, 5, 7), QTimeZone::utc());

// An artist of none and an empty artist are different inputs: with none the track is the title
// alone, with an empty one the separator is still put in before cleaning.
TrackInfo song(std::optional<QString> artist, const QString &title)
{
    return TrackInfo{std::move(artist), title};
}

QString repeated(const QString &text, int times)
{
    QString out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

// What every name must be, whatever it was made of.
void expectSafe(const QString &path)
{
    // Rules for a finished relative path. No component may be empty or begin with a dot, which
    // rules out "." and ".." as well as hidden files, and the limit counts UTF-8 bytes because
    // file systems do, not characters.
    EXPECT_FALSE(path.isEmpty());
    EXPECT_FALSE(path.startsWith(u'/')) << path.toStdString();
    EXPECT_FALSE(path.endsWith(u'/')) << path.toStdString();
    EXPECT_FALSE(path.contains(QChar(u'\0')));
    for (const QString &component : path.split(u'/')) {
        EXPECT_FALSE(component.isEmpty()) << path.toStdString();
        EXPECT_FALSE(component.startsWith(u'.')) << component.toStdString();
        EXPECT_NE(component, QStringLiteral(".."));
        EXPECT_LE(component.toUtf8().size(), RecordingName::componentBytes) << component.toStdString();
        EXPECT_EQ(component, component.trimmed());
        // Goes by code points, so a character beyond the first plane is judged as a whole and not
        // as two surrogates.
        for (char32_t scalar : component.toUcs4()) {
            EXPECT_NE(QChar::category(scalar), QChar::Other_Control) << component.toStdString();
            EXPECT_NE(QChar::category(scalar), QChar::Other_Format) << component.toStdString();
            EXPECT_NE(QChar::category(scalar), QChar::Other_Surrogate) << component.toStdString();
        }
    }
}

// ---- The template's fields

struct PathCase {
    // One template with its values and the path it must give. The number comes last with a default
    // of 1, so cases that do not use it can leave it out.
    const char *name;
    QString pattern;
    QString station;
    std::optional<TrackInfo> track;
    QString expected;
    qint64 number = 1;
};

std::ostream &operator<<(std::ostream &out, const PathCase &c)
{
    return out << c.name;
}

class Paths : public testing::TestWithParam<PathCase> {};

// Besides the exact text, the general rules are checked for each case, so a wrong expectation in
// the table that broke them would be caught too.
TEST_P(Paths, FillTheTemplate)
{
    const PathCase &c = GetParam();
    const QString path = RecordingName::path(c.pattern, RecordingName::Values{c.station, c.track, start, c.number}, kyiv);
    EXPECT_EQ(path, c.expected);
    expectSafe(path);
}

const QString defaultTemplate = QString::fromLatin1(RecordingName::defaultTemplate);

// Without a track, %track% and %title% take the station and %artist% is empty, hence "S||S". A
// piece left empty takes the station as well. A colon becomes a space and a dash: "Artist: Title
// 12:30" turns into "Artist - Title 12 -30". An empty artist gives " - News", whose dash is
// trimmed at the edge of a piece but stays in "x - News". Tokens are filled in once, so a title
// reading "%date%" is kept as text.
INSTANTIATE_TEST_SUITE_P(Fields, Paths, testing::Values(
    PathCase{"DefaultWithTrack", defaultTemplate, "Station A", song("Artist", "Title"), "Station A/2026-03-07/09.05.07 Artist - Title"},
    PathCase{"DefaultWithoutTrack", defaultTemplate, "Station A", std::nullopt, "Station A/2026-03-07/09.05.07 Station A"},
    PathCase{"EmptyTemplate", "", "Station A", song("Artist", "Title"), "Station A/2026-03-07/09.05.07 Artist - Title"},
    PathCase{"BlankTemplate", " \n\t \r\n", "Station A", song("Artist", "Title"), "Station A/2026-03-07/09.05.07 Artist - Title"},
    PathCase{"EveryToken", "%station% %track% %artist% %title% %date% %time% %n%", "S", song("A", "T"), "S A - T A T 2026-03-07 09.05.07 07", 7},
    PathCase{"TrackWithoutArtist", "%track%|%artist%|%title%", "S", song(std::nullopt, "Title"), "Title||Title"},
    PathCase{"NoTrack", "%track%|%artist%|%title%", "S", std::nullopt, "S||S"},
    PathCase{"NumberOfThreeDigits", "%n%", "S", std::nullopt, "100", 100},
    PathCase{"NumberOne", "take %n%", "S", std::nullopt, "take 01", 1},
    PathCase{"TextAroundTokens", "Live %date%/%n% %track%", "S", song("A", "T"), "Live 2026-03-07/03 A - T", 3},
    PathCase{"TokensAreCaseSensitive", "%Station% %STATION%", "S", std::nullopt, "%Station% %STATION%"},
    PathCase{"EmptyPieceTakesTheStation", "%artist%/%title%", "Station A", song(std::nullopt, "Title"), "Station A/Title"},
    PathCase{"EmptyArtistIsPresent", "%track%", "S", song(QString(), "News"), "News"},
    PathCase{"EmptyArtistInsideAPiece", "x %track%", "S", song(QString(), "News"), "x - News"},
    PathCase{"RepeatedAndOuterSlashes", "/%station%//%n%/", "S", std::nullopt, "S/01"},
    PathCase{"SlashesOnly", "///", "Station A", song("A", "T"), "Station A"},
    PathCase{"ColonsBecomeDashes", "%title% at %time%", "S", song(std::nullopt, "Artist: Title 12:30"), "Artist - Title 12 -30 at 09.05.07"},
    PathCase{"ValueReadingLikeATokenStays", "%title% %n%", "S", song(std::nullopt, "%date% %n%"), "%date% %n% 01"}),
    [](const testing::TestParamInfo<PathCase> &info) { return std::string(info.param.name); });

// ---- Outside text: station names from the directory, titles from streams

INSTANTIATE_TEST_SUITE_P(Hostile, Paths, testing::Values(
    PathCase{"SlashInTitleMakesNoFolder", "%title%", "S", song(std::nullopt, "AC/DC Live"), "AC-DC Live"},
    PathCase{"SlashInStation", "%station%", "AC/DC Radio", std::nullopt, "AC-DC Radio"},
    PathCase{"SlashInStationStandingInForAnEmptyPiece", "%artist%/%station%", "AC/DC Radio", std::nullopt, "AC-DC Radio/AC-DC Radio"},
    PathCase{"TitleOfASlash", "%station%/%title%", "S", song(std::nullopt, "/"), "S/S"},
    PathCase{"TitleClimbingOut", "%station%/%title%", "S", song(std::nullopt, "../../../etc/passwd"), "S/etc-passwd"},
    PathCase{"TitleOfTwoDots", "%station%/%title%", "S", song(std::nullopt, ".."), "S/S"},
    PathCase{"TitleOfOneDot", "%title%", "S", song(std::nullopt, "."), "S"},
    PathCase{"HiddenTitle", "%title%", "S", song(std::nullopt, ".bashrc"), "bashrc"},
    PathCase{"DotsInTheTemplate", "../%station%/./..", "S", std::nullopt, "S/S/S/S"},
    PathCase{"StationOfTwoDots", "%station%/%title%", "..", song(std::nullopt, "T"), "Velumora/T"},
    PathCase{"StationEmpty", defaultTemplate, "", std::nullopt, "Velumora/2026-03-07/09.05.07 Velumora"},
    PathCase{"StationOfDashesAndDots", "%station% %track%", "-..-", std::nullopt, "Velumora Velumora"},
    // A lone "/" survives the station's first cleaning, but its component is empty: the program's
    // name stands in, so the file never lands beside the folder as "<folder>.mp3".
    PathCase{"StationOfASlash", "%station%", "/", std::nullopt, "Velumora"},
    PathCase{"StationOfSlashesAndDots", "%artist%/%n%", "/./", std::nullopt, "Velumora/01"},
    PathCase{"StationOfASlashForAnEmptyTemplateOfSlashes", "//", "/", std::nullopt, "Velumora"},
    PathCase{"RightToLeftOverride", "%title%", "S", song(std::nullopt, QString::fromUtf8("\u202Egpj.exe")), "gpj.exe"},
    PathCase{"DirectionIsolatesAndMarks", "%title%", "S", song(std::nullopt, QString::fromUtf8("\u2066a\u2069\u200Fb\u061C\u200Bc\uFEFF")), "abc"},
    PathCase{"NulsInTitle", "%title%", "S", song(std::nullopt, QString::fromUtf16(u"a\0b\0", 4)), "ab"},
    PathCase{"NulsOnly", "%title%", "S", song(std::nullopt, QString::fromUtf16(u"\0\0\0", 3)), "S"},
    PathCase{"LoneSurrogates", "%title%", "S", song(std::nullopt, QString::fromUtf16(u"a\xD800" "b\xDC00", 4)), "ab"},
    PathCase{"LineBreakJoinsWords", "%station%", "Morning\nShow", std::nullopt, "MorningShow"},
    PathCase{"TabsAndEscapesDropped", "%title%", "S", song(std::nullopt, "a\tb\x1B[31mc\x7F"), "ab[31mc"},
    PathCase{"RunsOfSpaceBecomeOne", "%title%", "S", song(std::nullopt, QString::fromUtf8("a  \u00A0b\u2003\u3000c\u2028d")), "a b c d"},
    PathCase{"TrimmedDashesAndLowLines", "%title%", "S", song(std::nullopt, QString::fromUtf8("_\u2014 \u2013-Title-._")), "Title"},
    PathCase{"EmptyTrackText", "%track%", "S", song(QString(), QString()), "S"}),
    [](const testing::TestParamInfo<PathCase> &info) { return std::string(info.param.name); });

// The start is 07:05:07 UTC; New York is five hours behind on that day, as its summer time has not
// begun.
TEST(Paths, TheTimeIsReadInTheGivenZone)
{
    const RecordingName::Values values{"S", std::nullopt, start, 1};
    EXPECT_EQ(RecordingName::path("%date% %time%", values, QTimeZone::utc()), QStringLiteral("2026-03-07 07.05.07"));
    EXPECT_EQ(RecordingName::path("%date% %time%", values, QTimeZone("America/New_York")), QStringLiteral("2026-03-07 02.05.07"));
    // Summer time in Kyiv is UTC+3.
    const RecordingName::Values summer{"S", std::nullopt, QDateTime(QDate(2026, 7, 31), QTime(21, 59, 59), QTimeZone::utc()), 1};
    // 21:59:59 plus three hours passes midnight on the last day of July, so the date must come
    // from the converted time and not from the UTC one.
    EXPECT_EQ(RecordingName::path("%date% %time%", summer, kyiv), QStringLiteral("2026-08-01 00.59.59"));
}

// The order is part of what is promised to callers, so a token added or moved has to be changed
// here as well.
TEST(Paths, TheTokensAreTheSevenInOrder)
{
    EXPECT_EQ(RecordingName::tokens(), (QStringList{"%station%", "%track%", "%artist%", "%title%", "%date%", "%time%", "%n%"}));
}

// ---- One component's length: at most 180 UTF-8 bytes, never cutting a character

struct LengthCase {
    // A text and what is left of it after cleaning and cutting to 180 bytes.
    const char *name;
    QString text;
    QString expected;
};

std::ostream &operator<<(std::ostream &out, const LengthCase &c)
{
    return out << c.name;
}

class Lengths : public testing::TestWithParam<LengthCase> {};

// The text goes in twice, directly and as a title, since a path cleans values and finished pieces
// and neither pass may cut or trim more than clean() does alone.
TEST_P(Lengths, AreCapped)
{
    const LengthCase &c = GetParam();
    EXPECT_EQ(RecordingName::clean(c.text), c.expected);
    // The same through a path, as a title.
    const QString path = RecordingName::path("%title%", RecordingName::Values{"S", song(std::nullopt, c.text), start, 1}, kyiv);
    EXPECT_EQ(path, c.expected);
    expectSafe(path);
}

// Cuts fall between whole characters, so a result may stay under 180 bytes. "a" plus 89 two-byte
// letters is 179, and one more would make 181. 22 flags of 8 bytes are 176. Beside Gurmukhi, 25
// pairs of 4 + 3 bytes are 175, and one more four-byte character gives 179. Blanks left at the end
// by the cut are trimmed afterwards, but a dash or dot is not.
INSTANTIATE_TEST_SUITE_P(Components, Lengths, testing::Values(
    LengthCase{"Ascii300", QString(300, u'a'), QString(180, u'a')},
    LengthCase{"Ascii180Kept", QString(180, u'a'), QString(180, u'a')},
    // 300 bytes of Cyrillic: 150 letters of two bytes, cut to 90.
    LengthCase{"Cyrillic300Bytes", repeated(QString::fromUtf8("Ж"), 150), repeated(QString::fromUtf8("Ж"), 90)},
    LengthCase{"CyrillicOddCut", QStringLiteral("a") + repeated(QString::fromUtf8("ї"), 120), QStringLiteral("a") + repeated(QString::fromUtf8("ї"), 89)},
    // Four bytes each: 45 fit.
    LengthCase{"Emoji", repeated(QString::fromUtf8("\U0001F600"), 60), repeated(QString::fromUtf8("\U0001F600"), 45)},
    // A flag is two scalars of four bytes and one character: 22 whole flags, never half of one.
    LengthCase{"Flags", repeated(QString::fromUtf8("\U0001F1FA\U0001F1E6"), 30), repeated(QString::fromUtf8("\U0001F1FA\U0001F1E6"), 22)},
    // Unassigned characters beyond the first plane are four bytes, also where the boundary finder
    // splits their surrogate pairs (it does beside Gurmukhi letters).
    LengthCase{"UnassignedBeyondTheFirstPlane", repeated(QString::fromUtf8("\U000D4300"), 50), repeated(QString::fromUtf8("\U000D4300"), 45)},
    LengthCase{"UnassignedBesideGurmukhi", repeated(QString::fromUtf8("\U000D4300\u0A2F"), 40),
               repeated(QString::fromUtf8("\U000D4300\u0A2F"), 25) + QString::fromUtf8("\U000D4300")},
    // A letter with two accents is one character of five bytes.
    LengthCase{"CombiningMarks", repeated(QString::fromUtf8("e\u0301\u0301"), 40) + "z", repeated(QString::fromUtf8("e\u0301\u0301"), 36)},
    LengthCase{"BlankLeftByTheCutIsTrimmed", QString(179, u'a') + "  bbbb", QString(179, u'a')},
    LengthCase{"DashLeftByTheCutStays", QString(179, u'a') + "-bbbb", QString(179, u'a') + "-"},
    LengthCase{"DotLeftByTheCutStays", QString(179, u'a') + ".bbbb", QString(179, u'a') + "."},
    // Dropped characters take no room.
    LengthCase{"ControlsDoNotCount", repeated(QString::fromUtf8("a\u202E"), 180), QString(180, u'a')}),
    [](const testing::TestParamInfo<LengthCase> &info) { return std::string(info.param.name); });

TEST(Lengths, AHugeTitleIsCutQuickly)
{
    // A million characters, far beyond what is kept. No time is measured here: work that grows
    // with the square of the length would show only as a test that hardly ends.
    const QString title = repeated(QString::fromUtf8("Ж "), 500000);
    const QString path = RecordingName::path("%title%", RecordingName::Values{"S", song(std::nullopt, title), start, 1}, kyiv);
    EXPECT_LE(path.toUtf8().size(), RecordingName::componentBytes);
    EXPECT_TRUE(path.startsWith(QString::fromUtf8("Ж Ж")));
}

// ---- The joined path stays in the recordings folder, after links are followed

class Folder : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir().mkpath(dir.filePath("Recordings")));
        ASSERT_TRUE(QDir().mkpath(dir.filePath("Outside")));
        // A sibling whose path begins with the text of the recordings folder's path. It catches a
        // check that compares prefixes without the closing slash.
        ASSERT_TRUE(QDir().mkpath(dir.filePath("Recordings-2")));
        // Results are compared with the canonical path, because the temporary folder may itself be
        // reached through a link on some systems.
        root = QDir(dir.filePath("Recordings")).canonicalPath();
    }
    QString recordings() const { return dir.filePath("Recordings"); }
    // A relative target is stored as given and is resolved from the folder that holds the link,
    // not from the current folder.
    bool link(const QString &target, const QString &name) const
    {
        return QFile::link(target, QDir(recordings()).filePath(name));
    }

    // Where the file goes, or none when refused.
    static std::optional<QString> placed(const QString &folder, const QString &relative)
    {
        auto found = RecordingName::underFolder(folder, relative);
        return found ? std::optional<QString>(*found) : std::nullopt;
    }

    QTemporaryDir dir;
    QString root;
};

TEST_F(Folder, APlainPathLiesInIt)
{
    // Neither Station nor the day folder exists yet. Missing folders are no reason to refuse, as a
    // station's first recording always meets them.
    EXPECT_EQ(placed(recordings(), "Station/2026-03-07/09.05.07 Title.mp3"), root + "/Station/2026-03-07/09.05.07 Title.mp3");
    ASSERT_TRUE(QDir().mkpath(root + "/Station"));
    EXPECT_EQ(placed(recordings() + "/", "Station/a.mp3"), root + "/Station/a.mp3");
}

// The listener keeps a station's folder on another disk: the link is followed, at any depth.
TEST_F(Folder, AFolderLinkTheListenerKeepsIsFollowedWhereverItLeads)
{
    const QString outside = QDir(dir.filePath("Outside")).canonicalPath();
    ASSERT_TRUE(link(dir.filePath("Outside"), "Station"));
    EXPECT_EQ(placed(recordings(), "Station/2026-03-07/a.mp3"), outside + "/2026-03-07/a.mp3");
    ASSERT_TRUE(QDir().mkpath(root + "/Other/2026-03-07"));
    // Three steps up from the day folder, through Other and the recordings folder, lead to the
    // temporary folder where Outside lies.
    ASSERT_TRUE(QFile::link("../../../Outside", root + "/Other/2026-03-07/Day"));
    EXPECT_EQ(placed(recordings(), "Other/2026-03-07/Day/a.mp3"), outside + "/a.mp3");
    // The sibling with the similar name is a fair target for a folder link; for a linked file,
    // tested further down, it is not.
    ASSERT_TRUE(link(dir.filePath("Recordings-2"), "Third"));
    EXPECT_EQ(placed(recordings(), "Third/a.mp3"), QDir(dir.filePath("Recordings-2")).canonicalPath() + "/a.mp3");
}

// Names never climb out: they are cleaned of separators and dots before, and refused here.
TEST_F(Folder, ANameThatClimbsOutIsRefused)
{
    // The reason is compared in full, since it is text meant for a person. "Station/../../a.mp3"
    // shows that dots are refused in the middle of a name too, and the empty name that there must
    // be one at all.
    for (const char *name : {"../a.mp3", "Station/../../a.mp3", "/etc/a.mp3", "Station//a.mp3", "./a.mp3", ""})
        EXPECT_EQ(RecordingName::underFolder(recordings(), QString::fromLatin1(name)).error().reason,
                  QStringLiteral("The file name leads outside the recordings folder"))
            << name;
}

// A link that is not followed is named, with why.
TEST_F(Folder, AFolderLinkThatIsNotFollowedIsNamedWithWhy)
{
    ASSERT_TRUE(link(dir.filePath("Outside/gone"), "Gone"));
    EXPECT_EQ(RecordingName::underFolder(recordings(), "Gone/a.mp3").error().reason, "The folder link " + root + "/Gone leads to nothing");
    // The target must exist, or the link would be refused as leading to nothing before its kind is
    // looked at.
    QFile file(dir.filePath("Outside/file"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ASSERT_TRUE(link(file.fileName(), "File"));
    EXPECT_EQ(RecordingName::underFolder(recordings(), "File/a.mp3").error().reason, "The folder link " + root + "/File leads to no folder");
    // A link to the recordings folder inside itself would make a loop, with the same files
    // reachable under ever longer paths.
    ASSERT_TRUE(link(root, "Station"));
    EXPECT_EQ(RecordingName::underFolder(recordings(), "Station/a.mp3").error().reason,
              "The folder link " + root + "/Station leads back to the recordings folder");
    // A folder of someone else's: one given away when the tests run as root, else the root's own.
    QString theirs = dir.filePath("Theirs");
    ASSERT_TRUE(QDir().mkpath(theirs));
    // Only root may give a folder away, so for an ordinary user the call fails and "/" stands in,
    // which belongs to root. The ASSERT below stops the test where neither way gives a folder with
    // another owner.
    if (::chown(QFile::encodeName(theirs).constData(), 65534, 65534) != 0)
        theirs = QStringLiteral("/");
    ASSERT_NE(QFileInfo(theirs).ownerId(), QFileInfo(root).ownerId());
    ASSERT_TRUE(link(theirs, "Theirs"));
    EXPECT_EQ(RecordingName::underFolder(recordings(), "Theirs/a.mp3").error().reason,
              "The folder link " + root + "/Theirs leads to a folder of another user and is not followed");
}

TEST_F(Folder, AFileLinkedOutOfTheFolderIsRefused)
{
    QFile outside(dir.filePath("Outside/passwd"));
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.close();
    // Links are followed for folders on the way, not for the file itself when it lies elsewhere:
    // writing to a.mp3 would otherwise overwrite the file outside.
    ASSERT_TRUE(link(outside.fileName(), "a.mp3"));
    EXPECT_EQ(placed(recordings(), "a.mp3"), std::nullopt);
    // A sibling whose name begins with the folder's is outside too.
    QFile sibling(dir.filePath("Recordings-2/b.mp3"));
    ASSERT_TRUE(sibling.open(QIODevice::WriteOnly));
    sibling.close();
    ASSERT_TRUE(link(sibling.fileName(), "b.mp3"));
    EXPECT_EQ(placed(recordings(), "b.mp3"), std::nullopt);
}

TEST_F(Folder, ALinkToNothingIsRefused)
{
    // Creating through it would make its target, wherever that is.
    ASSERT_TRUE(link(dir.filePath("Outside/new"), "a.mp3"));
    EXPECT_EQ(placed(recordings(), "a.mp3"), std::nullopt);
    // Refused even though this target would lie inside the folder: a file link that leads to
    // nothing is turned down wherever it points.
    ASSERT_TRUE(link(root + "/missing", "b.mp3"));
    EXPECT_EQ(placed(recordings(), "b.mp3"), std::nullopt);
}

TEST_F(Folder, ALinkInsideTheFolderIsFollowed)
{
    ASSERT_TRUE(QDir().mkpath(root + "/Real"));
    ASSERT_TRUE(link("Real", "Alias"));
    // The result names the real folder and not the alias, so one file has one path whichever way
    // it was reached.
    EXPECT_EQ(placed(recordings(), "Alias/a.mp3"), root + "/Real/a.mp3");
}

TEST_F(Folder, AFolderThatIsALinkIsResolvedFirst)
{
    const QString linked = dir.filePath("Linked");
    ASSERT_TRUE(QFile::link(recordings(), linked));
    // The recordings folder may be a link that the listener set up; what lies under it is judged
    // against its real place.
    EXPECT_EQ(placed(linked, "Station/a.mp3"), root + "/Station/a.mp3");
}

TEST_F(Folder, PathsThatAreNotPlainAreRefused)
{
    // The last text holds a zero character and needs its length of 7; system calls would end the
    // name there and see only "a".
    for (const QString &path : {QString(), QStringLiteral("/etc/passwd"), QStringLiteral("../Outside/a.mp3"), QStringLiteral("Station/../../a.mp3"),
                                QStringLiteral("./a.mp3"), QStringLiteral("a//b.mp3"), QStringLiteral("a/"), QString::fromUtf16(u"a\0b.mp3", 7)})
        EXPECT_EQ(placed(recordings(), path), std::nullopt) << path.toStdString();
}

TEST_F(Folder, AMissingFolderHoldsNothing)
{
    // The folder is not created on the way: neither a missing one nor a plain file in its place
    // can hold a recording.
    EXPECT_EQ(placed(dir.filePath("Missing"), "a.mp3"), std::nullopt);
    QFile file(dir.filePath("file"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_EQ(placed(file.fileName(), "a.mp3"), std::nullopt);
}

TEST_F(Folder, HostileNamesStayInIt)
{
    // Values that climb, vanish when cleaned or run past the limit. Zero bytes around a slash, and
    // dots between direction marks, become harmful only once the characters around them are
    // dropped, so dropping has to come before the dots are trimmed.
    const QList<RecordingName::Values> hostile{
        {"/", std::nullopt, start, 1},
        {"..", song("..", ".."), start, 1},
        {"../..", song("../../..", "/etc/passwd"), start, 1},
        {QString::fromUtf8("\u202E..\u202C"), song(QString::fromUtf16(u"\0/\0", 3), "."), start, 1},
        {repeated(QString::fromUtf8("Ж"), 150), song(repeated(QString::fromUtf8("/Ж"), 150), repeated("..", 200)), start, 1},
    };
    // Each template meets each set of values, twenty paths in all. The last template puts its own
    // dots next to the values, so a piece can be bad through the join even if its parts were not.
    for (const QString &pattern : {defaultTemplate, QStringLiteral("%station%"), QStringLiteral("%artist%/%title%"), QStringLiteral("..%title%/%artist%..")})
        for (const RecordingName::Values &values : hostile) {
            const QString path = RecordingName::path(pattern, values, kyiv);
            expectSafe(path);
            // The extension is added after the path is made and is not counted in the 180 bytes of
            // the last component.
            const auto placed = RecordingName::underFolder(recordings(), path + ".mp3");
            ASSERT_TRUE(placed) << path.toStdString();
            // The slash in the prefix matters: without it a path in Recordings-2 would pass as
            // well.
            EXPECT_TRUE(placed->startsWith(root + "/")) << placed->toStdString();
        }
}

} // namespace
