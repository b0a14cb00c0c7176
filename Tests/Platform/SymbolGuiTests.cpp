// The symbol table: every name the views use has a picture on every desktop, and a name outside
// the table is caught here rather than as an empty square at run time.
#include "Platform/Symbol.h"
#include "Support/QtPrinters.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <ostream>

// Failure messages name symbols and files as text.
static std::ostream &operator<<(std::ostream &out, const QString &text)
{
    return out << text.toStdString();
}

namespace {

// A file that can't be opened reads as empty text, so callers need a count of their own to notice
// that nothing was scanned.
QString readSource(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// String literals of an expression that look like symbol names ("play.fill", "mic").
QStringList symbolLiterals(const QString &expression)
{
    // The whole literal must fit: lower-case letters and digits in parts joined by dots, starting
    // with a letter. "play.fill" is taken; "Play.fill", "two words" and "" are not.
    static const QRegularExpression literal(QStringLiteral(R"re("([a-z][a-z0-9]*(?:\.[a-z0-9]+)*)")re"));
    QStringList found;
    for (auto match = literal.globalMatch(expression); match.hasNext();)
        found.append(match.next().captured(1));
    return found;
}

// Symbol names in a QML file: the name of a SymbolIcon, and any property whose name contains
// "symbol" (symbol:, glyphSymbol:, ...). That is how views name symbols.
QStringList symbolsInQml(const QString &text)
{
    QStringList found;
    // Takes the rest of the line after the colon, so both names of a conditional are found. A
    // value carried on to the next line is not seen.
    static const QRegularExpression symbolProperty(QStringLiteral(R"re(\b\w*[sS]ymbol\w*\s*:\s*([^\n]+))re"));
    for (auto match = symbolProperty.globalMatch(text); match.hasNext();)
        found += symbolLiterals(match.next().captured(1));
    static const QRegularExpression iconBlock(QStringLiteral(R"re(\bSymbolIcon\s*\{)re"));
    // The word boundary keeps properties such as fileName from counting as name.
    static const QRegularExpression nameProperty(QStringLiteral(R"re(\bname\s*:\s*([^\n]+))re"));
    for (auto match = iconBlock.globalMatch(text); match.hasNext();) {
        const auto block = match.next();
        // Starts on the block's own opening brace, so depth goes to 1 at the first step and
        // returns to 0 at the matching closing brace. Inner blocks are stepped over that way.
        // Braces inside strings count too, and a block that is never closed runs to the end of the
        // text.
        qsizetype depth = 0, end = block.capturedEnd() - 1;
        for (; end < text.size(); ++end) {
            if (text[end] == u'{')
                ++depth;
            else if (text[end] == u'}' && --depth == 0)
                break;
        }
        // The text between the two braces. Objects nested in the icon are part of it, so their
        // name properties are collected as well.
        const QString body = text.mid(block.capturedEnd(), end - block.capturedEnd());
        for (auto name = nameProperty.globalMatch(body); name.hasNext();)
            found += symbolLiterals(name.next().captured(1));
    }
    return found;
}

// Counts pixels that are more than half opaque, so the faint edges left by smoothing don't count
// as drawn.
int opaquePixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
    return count;
}

TEST(Symbol, EveryNameOfTheTableHasOurOwnDrawing)
{
    const QStringList names = Symbol::names();
    // A set drops repeats, so the sizes differ as soon as one name occurs twice.
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), names.size()) << "a name is in the table twice";
    for (const QString &name : names) {
        EXPECT_TRUE(QFile::exists(Symbol::bundledPath(name))) << name;
        // The bundled source keeps the desktop's icon theme out, which could otherwise hide a
        // missing or broken drawing.
        const QImage image = Symbol::image(name, QSize(24, 24), Qt::black, Symbol::Source::bundledOnly);
        ASSERT_FALSE(image.isNull()) << name;
        // Something is drawn, and not a filled square.
        const int opaque = opaquePixels(image);
        // Of the 24 × 24 = 576 pixels, between 21 and 555 must be opaque.
        EXPECT_GT(opaque, 20) << name;
        EXPECT_LT(opaque, 24 * 24 - 20) << name;
        EXPECT_FALSE(Symbol::icon(name).isNull()) << name;
    }
}

TEST(Symbol, EveryDrawingInTheResourcesIsInTheTable)
{
    // The reverse of the test above: a drawing without a table entry fails here.
    for (QDirIterator files(QStringLiteral(VELUMORA_SOURCE_DIR "/Resources/Icons"), {QStringLiteral("*.svg")});
         files.hasNext();) {
        files.next();
        // The complete base name drops just the last suffix: play.fill.svg gives play.fill, where
        // baseName() would stop at play.
        EXPECT_TRUE(Symbol::contains(files.fileInfo().completeBaseName())) << files.fileName();
    }
}

TEST(Symbol, EveryNameTheViewsUseIsInTheTable)
{
    int files = 0;
    for (QDirIterator found(QStringLiteral(VELUMORA_SOURCE_DIR "/Sources"), {QStringLiteral("*.qml")},
                            QDir::Files, QDirIterator::Subdirectories);
         found.hasNext(); ++files) {
        const QString path = found.next();
        for (const QString &name : symbolsInQml(readSource(path)))
            EXPECT_TRUE(Symbol::contains(name)) << name << " in " << path;
    }
    // With a wrong folder the loop would check nothing and the test would pass, so at least one
    // file must turn up.
    EXPECT_GT(files, 0) << "the scan found no views";
}

TEST(Symbol, EveryGenreSymbolIsInTheTable)
{
    const QString genres = readSource(QStringLiteral(VELUMORA_SOURCE_DIR "/Sources/Velumora/Model/Genre.cpp"));
    // Picks the quoted text that follows a closing parenthesis and a comma and stands right before
    // a closing brace: from ), "mic"} it takes mic.
    static const QRegularExpression entry(QStringLiteral(R"re(\),\s*"([^"]+)"\})re"));
    int seen = 0;
    for (auto match = entry.globalMatch(genres); match.hasNext(); ++seen) {
        const QString name = match.next().captured(1);
        EXPECT_TRUE(Symbol::contains(name)) << name;
    }
    // Guards the pattern itself: if the file can't be read or its entries are written differently,
    // too few matches fail the test instead of passing unseen.
    EXPECT_GE(seen, 45);
    EXPECT_TRUE(Symbol::contains(QStringLiteral("dot.radiowaves.left.and.right")));
}

TEST(Symbol, TheScanOfViewsFindsNamesWhereViewsWriteThem)
{
    const QString qml = QStringLiteral(
        "Item {\n"
        "    SymbolIcon { name: root.playing ? \"pause.fill\" : \"play.fill\"; size: 12 }\n"
        "    SymbolIcon {\n        id: star\n        name: \"star\"\n    }\n"
        "    BarButton { symbol: \"record.circle\" }\n"
        "    Label { text: \"not.a.symbol\" }\n"
        "}\n");
    // The order follows the two passes, not the text: symbol properties come first, so
    // record.circle leads although it is written last. The icon blocks follow from top to bottom.
    // The text of the Label belongs to neither.
    EXPECT_EQ(symbolsInQml(qml), (QStringList{QStringLiteral("record.circle"), QStringLiteral("pause.fill"),
                                              QStringLiteral("play.fill"), QStringLiteral("star")}));
}

TEST(Symbol, UnknownNamesGiveNothing)
{
    // A name must match exactly: a shortened one, one with a capital, an empty one and one with an
    // extra part are all unknown.
    for (const char *name : {"play", "Play.fill", "", "star.fill.circle"}) {
        EXPECT_FALSE(Symbol::contains(QLatin1String(name))) << name;
        EXPECT_TRUE(Symbol::icon(QLatin1String(name)).isNull()) << name;
        EXPECT_TRUE(Symbol::image(QLatin1String(name), QSize(16, 16), Qt::red).isNull()) << name;
        EXPECT_TRUE(Symbol::bundledPath(QLatin1String(name)).isEmpty()) << name;
    }
    // A known name with no width to draw in gives a null image too.
    EXPECT_TRUE(Symbol::image(QStringLiteral("star"), QSize(0, 16), Qt::red).isNull());
}

TEST(Symbol, ShapesArePaintedInTheColourAskedFor)
{
    const QColor tint(200, 30, 90);
    // The theme's icon, where there is one, must meet the same checks as the bundled drawing.
    for (auto source : {Symbol::Source::bundledOnly, Symbol::Source::themeFirst}) {
        const QImage image = Symbol::image(QStringLiteral("stop.fill"), QSize(32, 32), tint, source);
        ASSERT_EQ(image.size(), QSize(32, 32));
        // The middle of the 32 × 32 image lies inside the shape, so it must be fully opaque and
        // exactly the tint.
        const QColor centre = image.pixelColor(16, 16);
        EXPECT_EQ(centre.alpha(), 255);
        EXPECT_EQ(centre.rgb(), tint.rgb());
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << "the square keeps its transparent margin";
    }
    // A translucent colour keeps its opacity.
    const QImage faint = Symbol::image(QStringLiteral("stop.fill"), QSize(32, 32), QColor(0, 0, 0, 64),
                                       Symbol::Source::bundledOnly);
    // The tolerance of 2 leaves room for rounding in 8-bit blending: 62 to 66 pass.
    EXPECT_NEAR(faint.pixelColor(16, 16).alpha(), 64, 2);
}

TEST(Symbol, ThemeNamesAreSymbolicIcons)
{
    // Theme icons serve as masks: only single-colour symbolic icons keep the shape readable.
    for (const QString &name : Symbol::names()) {
        const QString theme = Symbol::themeName(name);
        // An empty theme name is allowed and stands for a symbol without a theme icon.
        if (!theme.isEmpty()) {
            EXPECT_TRUE(theme.endsWith(QLatin1String("-symbolic"))) << name << " → " << theme;
        }
    }
}

} // namespace
