#include "Support/QtPrinters.h"
#include "VelumoraCore/OutsideText.h"

#include <gtest/gtest.h>

namespace {

// Names and titles as the windows and the widget show them: nothing that reorders the text after
// it, and everything else as written.
TEST(OutsideText, ShownWithoutWhatReordersIt)
{
    const struct {
        const char *what;
        QString text;
        QString shown;
    } cases[] = {
        {"a right-to-left override", QStringLiteral("Forged \u202Eemankcab"), QStringLiteral("Forged emankcab")},
        {"a left-to-right override", QStringLiteral("\u202DA\u202C"), QStringLiteral("A")},
        {"embeddings", QStringLiteral("\u202AA\u202BB\u202C"), QStringLiteral("AB")},
        {"isolates", QStringLiteral("\u2066A\u2067B\u2068C\u2069"), QStringLiteral("ABC")},
        {"direction marks stay", QStringLiteral("A\u200EB\u200FC\u061C"), QStringLiteral("A\u200EB\u200FC\u061C")},
        {"joiners stay", QStringLiteral("👩\u200D💻 \u200Cx"), QStringLiteral("👩\u200D💻 \u200Cx")},
        {"right-to-left script stays", QStringLiteral("راديو"), QStringLiteral("راديو")},
        {"tabs and line breaks stay", QStringLiteral("A\tB\nC\r"), QStringLiteral("A\tB\nC\r")},
        {"other controls go", QStringLiteral("A\u0000B\u001BC\u007FD\u0085E"), QStringLiteral("ABCDE")},
        {"a lone surrogate goes", QStringLiteral("A") + QChar(0xD800) + QStringLiteral("B"), QStringLiteral("AB")},
        {"plain text", QStringLiteral("Радіо Рокс"), QStringLiteral("Радіо Рокс")},
        {"empty", QString(), QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(OutsideText::shown(c.text), c.shown) << c.what;
}

// Names on disk keep no format character at all.
TEST(OutsideText, WithoutControlsDropsEveryFormatCharacter)
{
    EXPECT_EQ(OutsideText::withoutControls(QStringLiteral("A\u202EB\u200EC\u200DD\uFEFFE\u0007F")), QStringLiteral("ABCDEF"));
    EXPECT_EQ(OutsideText::withoutControls(QStringLiteral("🎷 Jazz")), QStringLiteral("🎷 Jazz"));
}

} // namespace
