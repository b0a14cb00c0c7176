/*
 * Checks the Ukrainian and English texts in two ways: by installing a language and asking for
 * texts, and by reading the translation files and the program's sources from the source tree. An
 * installed language holds for the whole process, so a test that switches to English goes back to
 * Ukrainian before it ends. The two file tests compare what the files contain and install nothing;
 * they need the source folder at the path compiled in as VELUMORA_SOURCE_DIR. A last test checks
 * the program's identifier and version strings.
 */
#include "Support/QtPrinters.h"
#include "VelumoraCore/AppIdentity.h"
#include "VelumoraCore/Localization.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

// The Ukrainian text is itself the key. In Ukrainian it therefore comes back as it is, and in
// English it is looked up. A language that does not exist makes install return false, and the key
// is still answered with itself.
TEST(Localization, UkrainianKeysTranslateToEnglishAndBack)
{
    const char *key = "Станція не відповідає";
    ASSERT_TRUE(Localization::install(QStringLiteral("en")));
    EXPECT_EQ(Localization::text(key), QStringLiteral("The station is not responding"));
    EXPECT_TRUE(Localization::install(QStringLiteral("uk")));
    EXPECT_EQ(Localization::text(key), QString::fromUtf8(key));
    EXPECT_FALSE(Localization::install(QStringLiteral("xx")));
    EXPECT_EQ(Localization::text(key), QString::fromUtf8(key));
}

TEST(Localization, ATextAskedUnderAViewsOwnContextFallsBackToTheProgramsContext)
{
    // QML's qsTr asks under the file's name ("PlayerBar"); the texts are kept under one context.
    ASSERT_TRUE(Localization::install(QStringLiteral("en")));
    EXPECT_EQ(QCoreApplication::translate("PlayerBar", "Рок"), QStringLiteral("Rock"));
    // A text that no translation knows comes back unchanged, which is how
    // QCoreApplication::translate answers when nothing is found.
    EXPECT_EQ(QCoreApplication::translate("PlayerBar", "Немає такого тексту"), QStringLiteral("Немає такого тексту"));
    EXPECT_TRUE(Localization::install(QStringLiteral("uk")));
    EXPECT_EQ(QCoreApplication::translate("PlayerBar", "Рок"), QStringLiteral("Рок"));
}

// Ukrainian counts take three forms: one (1, 21, 101), few (2–4, 22–24) and many (0, 5–20, 25–30,
// 111–114); the teens are always "many". Asked under a view's context too, as QML does.
TEST(Localization, UkrainianCountsTakeTheirThreeForms)
{
    // English has only two forms and takes the singular for 1 alone, so 21 is "21 станція" in
    // Ukrainian but "21 stations" in English.
    const struct {
        int n;
        const char *uk;
        const char *en;
    } cases[] = {
        {1, "1 станція", "1 station"},    {2, "2 станції", "2 stations"},   {4, "4 станції", "4 stations"},
        {5, "5 станцій", "5 stations"},   {0, "0 станцій", "0 stations"},   {11, "11 станцій", "11 stations"},
        {12, "12 станцій", "12 stations"}, {14, "14 станцій", "14 stations"}, {21, "21 станція", "21 stations"},
        {22, "22 станції", "22 stations"}, {25, "25 станцій", "25 stations"}, {111, "111 станцій", "111 stations"},
        {101, "101 станція", "101 stations"},
    };
    for (const char *context : {"Velumora", "LibraryPage"}) {
        // Ukrainian is installed inside the loop because the pass before ended in English.
        ASSERT_TRUE(Localization::install(QStringLiteral("uk")));
        for (const auto &c : cases)
            EXPECT_EQ(QCoreApplication::translate(context, "%n станцій", nullptr, c.n), QString::fromUtf8(c.uk)) << context;
        EXPECT_EQ(QCoreApplication::translate(context, "%n хв", nullptr, 2), QStringLiteral("2 хв"));
        ASSERT_TRUE(Localization::install(QStringLiteral("en")));
        for (const auto &c : cases)
            EXPECT_EQ(QCoreApplication::translate(context, "%n станцій", nullptr, c.n), QString::fromUtf8(c.en)) << context;
    }
    EXPECT_TRUE(Localization::install(QStringLiteral("uk")));
}

// Each part keeps its texts in a file of its own; a text in two files of one language would be
// translated by whichever file happened to load first, so each text is in one file only. Its
// forms for a disambiguation are in that file too: a translator that lacks the disambiguated
// form answers with the plain one, and the files are asked in turn.
TEST(Localization, EachTextIsTranslatedInOneFileOfItsLanguage)
{
    const QDir folder(QStringLiteral(VELUMORA_SOURCE_DIR "/Resources/Localization"));
    const QStringList files = folder.entryList({QStringLiteral("*.ts")}, QDir::Files, QDir::Name);
    ASSERT_FALSE(files.isEmpty());
    // Remembers the first file a text was seen in. Any later file with the same text is measured
    // against it.
    QHash<QString, QString> fileOf; // language, context and source → file
    QSet<QString> forms;            // … with the disambiguation
    int messages = 0;
    for (const QString &name : files) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        // Takes what stands between the last underscore and the dot after it: "player_en.ts" gives
        // "en.ts" and then "en".
        const QString language = name.section(QLatin1Char('_'), -1).section(QLatin1Char('.'), 0, 0);
        QXmlStreamReader xml(&file);
        QString context, source, comment;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("message")) {
                // A message without a comment must not inherit the one of the message before, so
                // both are cleared at each start tag. The context is not cleared: its name comes
                // once, ahead of all the messages it holds.
                source.clear();
                comment.clear();
            } else if (xml.isStartElement() && xml.name() == QLatin1String("name")) {
                context = xml.readElementText();
            } else if (xml.isStartElement() && xml.name() == QLatin1String("source")) {
                source = xml.readElementText();
            } else if (xml.isStartElement() && xml.name() == QLatin1String("comment")) {
                comment = xml.readElementText();
            } else if (xml.isEndElement() && xml.name() == QLatin1String("message")) {
                // The message is counted and checked at its end tag, when its source and comment
                // have both been read, whichever came first.
                ++messages;
                // The parts are joined with a null character, which XML text cannot contain. Two
                // different triples can therefore never run together into the same key.
                const QString text = QStringList{language, context, source}.join(QChar(0));
                // An unseen text falls back to the current name and passes. A text seen before in
                // this file passes too, as it may be there again with another disambiguation; only
                // a different file fails.
                EXPECT_EQ(fileOf.value(text, name), name) << source.toStdString() << " is in " << fileOf.value(text).toStdString()
                                                          << " and " << name.toStdString();
                fileOf.insert(text, name);
                const QString form = text + QChar(0) + comment;
                // The same text with the same disambiguation may occur once per language. A second
                // one would leave two translations competing for one question.
                EXPECT_FALSE(forms.contains(form)) << source.toStdString() << " twice in " << name.toStdString();
                forms.insert(form);
            }
        }
        // atEnd() is also true after a parse error, so a damaged file would end the loop early and
        // look merely short.
        EXPECT_FALSE(xml.hasError()) << name.toStdString() << ": " << xml.errorString().toStdString();
    }
    // Keeps the test from passing on files in which no messages were recognized.
    EXPECT_GT(messages, 100);
}

// Every Ukrainian text the program hands to the translations, in C++ or QML, has its English form:
// a text missing there shows Ukrainian in the English interface.
TEST(Localization, EveryTextTheProgramTranslatesHasItsEnglish)
{
    // Holds the source texts of the English files without their contexts, so a text counts as
    // translated whichever context it stands under.
    QSet<QString> english;
    const QDir folder(QStringLiteral(VELUMORA_SOURCE_DIR "/Resources/Localization"));
    for (const QString &name : folder.entryList({QStringLiteral("*_en.ts")}, QDir::Files)) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        QXmlStreamReader xml(&file);
        while (!xml.atEnd())
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("source"))
                english.insert(xml.readElementText());
    }
    ASSERT_FALSE(english.isEmpty());
    // Finds a translating call or macro followed by a string literal and captures what is between
    // the quotes. For the forms that name a context first, as in translate("X", "Рок"), the
    // context is skipped and Рок is captured. The part \\. steps over escaped characters, so an
    // escaped quote does not end the literal.
    static const QRegularExpression asked(QStringLiteral(
        R"re((?:Localization::text|qsTr|QT_TR_NOOP|QT_TRANSLATE_NOOP\(\s*"\w+"\s*,|translate\(\s*"\w+"\s*,|\btr)\(?\s*"((?:[^"\\]|\\.)*)")re"));
    static const QRegularExpression cyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));
    int checked = 0;
    QDirIterator sources(QStringLiteral(VELUMORA_SOURCE_DIR "/Sources"), {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.qml")},
                         QDir::Files, QDirIterator::Subdirectories);
    while (sources.hasNext()) {
        QFile file(sources.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        const QString text = QString::fromUtf8(file.readAll());
        for (const QRegularExpressionMatch &match : asked.globalMatch(text)) {
            QString key = match.captured(1);
            // The capture is source code, not the finished text: \" and \n are still two
            // characters each. They are turned into what the compiler makes of them, or the key
            // would not be found among the texts of the files.
            key.replace(QLatin1String("\\\""), QLatin1String("\"")).replace(QLatin1String("\\n"), QLatin1String("\n"));
            // Only texts with a Cyrillic letter are keys that need English; symbols and Latin
            // names are passed over.
            if (!cyrillic.match(key).hasMatch())
                continue;
            ++checked;
            EXPECT_TRUE(english.contains(key)) << key.toStdString() << " (" << sources.fileName().toStdString() << ") has no English";
        }
    }
    // Counts uses, not different texts. The floor makes the test fail if the pattern or the folder
    // stops matching, where it would otherwise pass with nothing checked.
    EXPECT_GT(checked, 500);
}

TEST(AppIdentity, NamesAndVersion)
{
    EXPECT_EQ(AppIdentity::qualified(".radio"), QStringLiteral("org.velumora.Velumora.radio"));
    EXPECT_FALSE(AppIdentity::version().isEmpty());
    // toInt() returns 0 for text that is no number, so only the flag tells a failure from a build
    // number of 0.
    bool numeric = false;
    AppIdentity::buildNumber().toInt(&numeric);
    EXPECT_TRUE(numeric);
}

} // namespace
