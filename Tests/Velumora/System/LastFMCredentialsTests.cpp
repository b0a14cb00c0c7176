/*
 * Checks how the Last.fm key and secret travel in masked form: joined by a colon, masked byte by
 * byte and written as Base64. The tests build such text with the program's own mask and read it
 * back directly, through the information dictionary of a build, and from the output of the
 * packaging script. Anything that does not give a key and a secret has to come back as no
 * credentials at all.
 */
#include "Support/QtPrinters.h"
#include "Velumora/System/LastFMCredentials.h"
#include "VelumoraCore/BuildInfo.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {

QString maskedText(const QByteArray &plain)
{
    return QString::fromLatin1(LastFMCredentials::mask(plain).toBase64());
}

// Masking and unmasking are the same operation. The input has 37 characters and 40 bytes of 0xFF,
// 77 in all, so it runs through the 20-byte pattern more than three times and includes bytes
// outside ASCII.
TEST(LastFMCredentials, MaskingTwiceGivesTheBytesBack)
{
    const QByteArray plain = QByteArray("0123456789abcdefghijklmnopqrstuvwxyz:") + QByteArray(40, '\xff');
    const QByteArray masked = LastFMCredentials::mask(plain);
    EXPECT_NE(masked, plain);
    EXPECT_EQ(LastFMCredentials::mask(masked), plain);
    // The mask repeats every 20 bytes.
    const QByteArray zeros(40, '\0');
    // All 40 input bytes are equal, so a difference in the output can come only from the position.
    // The two halves of 20 must therefore match.
    const QByteArray pattern = LastFMCredentials::mask(zeros);
    EXPECT_EQ(pattern.left(20), pattern.mid(20));
}

// The key ends at the first colon after it and the rest is the secret: "key:se:cr:et" gives "key"
// and "se:cr:et". Base64 is read strictly, so a line break, a trailing blank or missing padding
// refuses the whole text.
TEST(LastFMCredentials, ReadsTheMaskedPair)
{
    const struct {
        const char *what;
        QString masked;
        std::optional<LastFMCredentials> expected;
    } cases[] = {
        {"key and secret", maskedText("abc123:s3cr3t"), LastFMCredentials{"abc123", "s3cr3t"}},
        {"the secret may hold colons", maskedText("key:se:cr:et"), LastFMCredentials{"key", "se:cr:et"}},
        {"colons before the key are skipped", maskedText("::key:secret"), LastFMCredentials{"key", "secret"}},
        {"no colon", maskedText("keysecret"), std::nullopt},
        {"an empty secret", maskedText("key:"), std::nullopt},
        {"only colons", maskedText(":::"), std::nullopt},
        {"nothing", QString(), std::nullopt},
        {"not Base64", QStringLiteral("***"), std::nullopt},
        {"a line break inside", maskedText("abc123:s3cr3t").insert(4, u'\n'), std::nullopt},
        {"a blank at the end", maskedText("abc123:s3cr3t") + u' ', std::nullopt},
        {"padding cut off", maskedText("ab:c").remove(u'='), std::nullopt},
        {"invalid UTF-8 is replaced", maskedText("k\xff:secret"), LastFMCredentials{QStringLiteral("k\uFFFD"), "secret"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LastFMCredentials::fromMasked(c.masked), c.expected) << c.what;
    EXPECT_EQ((LastFMCredentials{"k", "s:t"}).masked(), maskedText("k:s:t"));
}

TEST(LastFMCredentials, FromTheInformationDictionary)
{
    const QString masked = maskedText("key:secret");
    EXPECT_EQ(LastFMCredentials::fromInfoDictionary({{"VelumoraLastFM", masked}}), (LastFMCredentials{"key", "secret"}));
    EXPECT_EQ(LastFMCredentials::fromInfoDictionary({}), std::nullopt);
    // The same characters as a byte array are refused: the entry has to be a string and is not
    // converted.
    EXPECT_EQ(LastFMCredentials::fromInfoDictionary({{"VelumoraLastFM", masked.toLatin1()}}), std::nullopt);
    EXPECT_EQ(LastFMCredentials::fromInfoDictionary({{"VelumoraLastFM", 42}}), std::nullopt);
    // A build carries credentials only when it was given them, and then readable ones.
    const QVariantMap info = BuildInfo::mainInfoDictionary();
    EXPECT_EQ(info.contains(QStringLiteral("VelumoraLastFM")), LastFMCredentials::fromInfoDictionary(info).has_value());
}

// The packaging tool masks with the program's mask.
TEST(LastFMCredentials, ThePackagingToolMakesWhatTheProgramReads)
{
    // The secret holds a colon, Cyrillic letters, a percent sign and a backslash followed by n,
    // which a shell script could easily split, re-encode or expand.
    const LastFMCredentials credentials{QStringLiteral("0123456789abcdef0123"), QStringLiteral("s3cr:et-Ключ-%\\n")};
    QProcess tool;
    tool.start(QStringLiteral("/bin/sh"), {QStringLiteral(VELUMORA_SOURCE_DIR "/tools/lastfm-credentials.sh")});
    ASSERT_TRUE(tool.waitForStarted());
    // The line break only ends the input line. If the tool masked it as part of the secret, the
    // comparison with masked() would fail.
    tool.write((credentials.key + u':' + credentials.secret).toUtf8() + '\n');
    tool.closeWriteChannel();
    ASSERT_TRUE(tool.waitForFinished());
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    // The output is trimmed because fromMasked refuses text with white space after it.
    const QString printed = QString::fromLatin1(tool.readAllStandardOutput()).trimmed();
    EXPECT_EQ(printed, credentials.masked());
    EXPECT_EQ(LastFMCredentials::fromMasked(printed), credentials);
}

} // namespace
