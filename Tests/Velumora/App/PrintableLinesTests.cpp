#include "Velumora/App/SelfTests/PrintableLines.h"

#include <QBuffer>
#include <QTextStream>

#include <gtest/gtest.h>

namespace {

struct Case {
    const char *name;
    QString written;
    QString shown;
};

// A self test's lines reach the terminal whole, with nothing in them the terminal would obey.
TEST(PrintableLines, LinesArePassedOnWithoutControlCharacters)
{
    const QString replaced(QChar::ReplacementCharacter);
    const Case cases[] = {
        {"plain lines pass as they are", QStringLiteral("Радіо · 128 kbit/s\nOK\n"), QStringLiteral("Радіо · 128 kbit/s\nOK\n")},
        {"an escape sequence in a title", QStringLiteral("Title \x1b]0;owned\x07 end\n"), QStringLiteral("Title ") + replaced + QStringLiteral("]0;owned") + replaced + QStringLiteral(" end\n")},
        {"a carriage return cannot rewrite the line", QStringLiteral("FAILED\rOK    \n"), QStringLiteral("FAILED") + replaced + QStringLiteral("OK    \n")},
        {"a right-to-left override", QStringLiteral("a\u202Eb\n"), QStringLiteral("a") + replaced + QStringLiteral("b\n")},
        {"a C1 control", QStringLiteral("a\u009Bb\n"), QStringLiteral("a") + replaced + QStringLiteral("b\n")},
        {"a password in an address", QStringLiteral("http://user:secret@example.org/x\n"), QStringLiteral("http://example.org/x\n")},
        {"an unended last line is passed on when closed", QStringLiteral("one\ntwo"), QStringLiteral("one\ntwo")},
    };
    for (const Case &c : cases) {
        QBuffer target;
        target.open(QIODevice::WriteOnly);
        {
            PrintableLines lines(target);
            QTextStream out(&lines);
            out << c.written;
            out.flush();
        }
        EXPECT_EQ(QString::fromUtf8(target.data()), c.shown) << c.name;
    }
}

// A line is on its way as soon as it ends, before the test that prints it has finished.
TEST(PrintableLines, EachLineGoesOutWhenItEnds)
{
    QBuffer target;
    target.open(QIODevice::WriteOnly);
    PrintableLines lines(target);
    lines.write("first\nsec");
    EXPECT_EQ(target.data(), QByteArray("first\n"));
    lines.write("ond\n");
    EXPECT_EQ(target.data(), QByteArray("first\nsecond\n"));
}

} // namespace
