/*
 * Installs the build into a temporary prefix with CMake and checks what a Linux desktop would find
 * there. One test looks at the programs, desktop entries, metadata and icons itself; the other
 * hands the entries and metadata to the desktop's own validators. The fixture installs afresh for
 * each test and skips both when any of the three tools is absent. External programs go through one
 * helper that returns their exit code and output together.
 */
#include "Support/PeerTools.h"
#include "Support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The installed desktop entries, metadata and icons are named after this identifier, so renaming
// one of them means renaming all.
const QString appId = QStringLiteral("org.velumora.Velumora");

// A status of -1 means that the program did not start, crashed or ran out of time.
struct Outcome {
    int status = -1;
    QString output;
};

// Waits up to two minutes. On failure the output holds Qt's error text followed by whatever the
// program printed, for the test's message.
Outcome run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    // Error output joins standard output, so a tool's complaints show up wherever it writes them.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    Outcome result;
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit) {
        result.output = process.errorString() + QString::fromUtf8(process.readAll());
        return result;
    }
    result.status = process.exitCode();
    result.output = QString::fromUtf8(process.readAll());
    return result;
}

// A file that cannot be opened gives empty text, so the checks on its contents fail.
QString textOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// The build of this test, installed into a prefix of its own.
class DesktopFiles : public testing::Test {
protected:
    void SetUp() override
    {
        VELUMORA_SKIP_WITHOUT((QStringList{QStringLiteral("cmake"), QStringLiteral("desktop-file-validate"),
                                           QStringLiteral("appstreamcli")}));
        ASSERT_TRUE(prefix.isValid());
        // Installs what is already in the build folder.
        const Outcome install = run(PeerTools::findProgram(QStringLiteral("cmake")),
                                {QStringLiteral("--install"), QStringLiteral(VELUMORA_BINARY_DIR), QStringLiteral("--prefix"), prefix.path()});
        ASSERT_EQ(install.status, 0) << install.output.toStdString();
    }
    [[nodiscard]] QString installed(const QString &path) const { return prefix.filePath(path); }
    QTemporaryDir prefix;
};

// The searched texts begin and end with a line break where a whole line must match: "Exec=velumora
// %U" with anything added after it would fail.
TEST_F(DesktopFiles, TheInstalledFilesAreWhereTheDesktopLooks)
{
    EXPECT_TRUE(QFileInfo(installed(QStringLiteral("bin/velumora"))).isExecutable());
    // The widget lies beside the program it starts.
    EXPECT_TRUE(QFileInfo(installed(QStringLiteral("bin/velumora-widget"))).isExecutable());
    EXPECT_TRUE(textOf(installed(QStringLiteral("share/applications/%1.Widget.desktop").arg(appId)))
                    .contains(QStringLiteral("\nExec=velumora-widget\n")));
    const QString desktop = textOf(installed(QStringLiteral("share/applications/%1.desktop").arg(appId)));
    ASSERT_FALSE(desktop.isEmpty());
    // The desktop entry is what hands velumora:// addresses to the program.
    EXPECT_TRUE(desktop.contains(QStringLiteral("\nMimeType=x-scheme-handler/velumora;\n")));
    EXPECT_TRUE(desktop.contains(QStringLiteral("\nExec=velumora %U\n")));
    EXPECT_TRUE(desktop.contains(QStringLiteral("\nIcon=%1\n").arg(appId)));
    const QString metainfo = textOf(installed(QStringLiteral("share/metainfo/%1.metainfo.xml").arg(appId)));
    EXPECT_TRUE(metainfo.contains(QStringLiteral("<launchable type=\"desktop-id\">%1.desktop</launchable>").arg(appId)));

    EXPECT_TRUE(QFileInfo::exists(installed(QStringLiteral("share/icons/hicolor/scalable/apps/%1.svg").arg(appId))));
    // The size must match the folder's name, so a scaled copy in the wrong folder is caught. The
    // centre must be nearly opaque, above 200 of 255, and the top left pixel fully transparent.
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        const QString path = installed(QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(appId));
        const QImage image(path);
        ASSERT_FALSE(image.isNull()) << path.toStdString();
        EXPECT_EQ(image.size(), QSize(size, size)) << path.toStdString();
        // Drawn, with its corners left clear.
        EXPECT_GT(qAlpha(image.pixel(size / 2, size / 2)), 200) << size;
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << size;
    }
}

TEST_F(DesktopFiles, TheDesktopsOwnCheckersAcceptThem)
{
    for (const QString &entry : {QStringLiteral("%1.desktop").arg(appId), QStringLiteral("%1.Widget.desktop").arg(appId)}) {
        const Outcome desktop = run(PeerTools::findProgram(QStringLiteral("desktop-file-validate")),
                                    {installed(QStringLiteral("share/applications/") + entry)});
        EXPECT_EQ(desktop.status, 0) << desktop.output.toStdString();
        // The validator can print warnings and still exit with 0, so its output must be empty as
        // well.
        EXPECT_EQ(desktop.output.trimmed(), QString()) << desktop.output.toStdString();
    }

    // Without network access the result does not depend on whether the web addresses in the
    // metadata can be reached.
    const Outcome metainfo = run(PeerTools::findProgram(QStringLiteral("appstreamcli")),
                             {QStringLiteral("validate"), QStringLiteral("--no-net"),
                              installed(QStringLiteral("share/metainfo/%1.metainfo.xml").arg(appId))});
    EXPECT_EQ(metainfo.status, 0) << metainfo.output.toStdString();
}

} // namespace
