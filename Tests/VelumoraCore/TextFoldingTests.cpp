#include "VelumoraCore/TextFolding.h"

#include "Support/QtPrinters.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

TEST(TextFolding, CaseDiacriticsAndWidth)
{
    const struct {
        const char *text;
        const char *folded;
    } cases[] = {
        {"Café", "cafe"},
        {"CAFÉ", "cafe"},
        {"ＣＡＦＥ", "cafe"},
        {"ｃａｆé", "cafe"},
        {"Cafe\u0301", "cafe"},
        {"Hello World 123", "hello world 123"},
        {"", ""},
        // Cyrillic: й and ї lose their marks, ґ has none to lose.
        {"Йорк", "иорк"},
        {"Київ", "киів"},
        {"ЇЖАК", "іжак"},
        {"Ґанок", "ґанок"},
        {"Ёлка", "елка"},
        {"Радіо Промінь", "радіо промінь"},
        // Other scripts and letters without a decomposition.
        {"Łódź", "łodz"},
        {"Phở", "pho"},
        {"ΆΘΗΝΑ", "αθηνα"},
        {"ΟΔΟΣ οδος", "οδοσ οδοσ"},
        {"İstanbul ISTANBUL", "istanbul istanbul"},
        {"Straße STRAẞE", "straße straße"},
        {"\U00010400bc", "\U00010428bc"},
        {"한국 라디오", "한국 라디오"},
        {"Jazz 🎷", "jazz 🎷"},
        // Width: full-width and half-width forms become the ordinary ones.
        {"１２３！", "123!"},
        {"a\u3000b", "a b"},
        {"ｶﾞｷﾞ", "カキ"},
        {"\uFFE6\uFFE1", "₩£"},
        // Other compatibility forms stay.
        {"ﬁne", "ﬁne"},
        {"x² ½ ㎏", "x² ½ ㎏"},
        {"Ⅻ", "ⅻ"},
    };
    for (const auto &c : cases) {
        const QString folded = TextFolding::fold(text(c.text));
        EXPECT_EQ(folded, text(c.folded)) << c.text;
        EXPECT_EQ(TextFolding::fold(folded), folded) << c.text;
    }
}

TEST(TextFolding, IsTheSameInEveryLocale)
{
    const QLocale saved;
    const QString sample = text("IİıiÉ Йй");
    const QString folded = TextFolding::fold(sample);
    for (const char *name : {"tr_TR", "az_AZ", "lt_LT", "uk_UA", "C"}) {
        QLocale::setDefault(QLocale(QString::fromLatin1(name)));
        EXPECT_EQ(TextFolding::fold(sample), folded) << name;
    }
    QLocale::setDefault(saved);
    EXPECT_EQ(folded, text("iiıie ии"));
}

TEST(TextFolding, CodePointOrder)
{
    EXPECT_TRUE(TextFolding::codePointLess(QStringLiteral("ab"), QStringLiteral("abc")));
    EXPECT_FALSE(TextFolding::codePointLess(QStringLiteral("abc"), QStringLiteral("abc")));
    EXPECT_FALSE(TextFolding::codePointLess(QStringLiteral("b"), QStringLiteral("a")));
    // UTF-16 puts U+E000…U+FFFF after the surrogates; code points put them before.
    EXPECT_TRUE(TextFolding::codePointLess(text("\uFFFF"), text("\U00010000")));
    EXPECT_TRUE(TextFolding::codePointLess(text("\uE000"), text("\U0001F600")));
    EXPECT_FALSE(TextFolding::codePointLess(text("\U0001F600"), text("\uFFFD")));
}

} // namespace
