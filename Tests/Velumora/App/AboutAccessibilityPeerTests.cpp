// The About window as a screen reader's user meets it, over a real accessibility bus: opened from
// the main window's menu bar through the bus, every control in it named and saying it can be
// pressed, its links opening their pages (through a stand-in for the desktop's opener), its notes
// in the interface's language, and Escape closing it.

#include "ProgramAccessibility.h"
#include "VelumoraCore/Updates/ReleaseNotes.h"
#include "VelumoraCore/Updates/SiteLinks.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <gtest/gtest.h>

using namespace ProgramBus;

namespace {

class AboutAccessibility : public ProgramAccessibility {
protected:
    // The desktop's opener of web pages (xdg-open, which Qt calls) is a script that notes each
    // address it is handed.
    void SetUp() override
    {
        ProgramAccessibility::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const QString bin = home.filePath(QStringLiteral("bin"));
        ASSERT_TRUE(QDir().mkpath(bin));
        QFile opener(bin + QStringLiteral("/xdg-open"));
        ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
        opener.write("#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$0.opened\"\n");
        opener.close();
        opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        opened.setFileName(opener.fileName() + QStringLiteral(".opened"));
        environment.insert(QStringLiteral("PATH"), bin + QLatin1Char(':') + environment.value(QStringLiteral("PATH")));
    }

    // The program's settings with that interface language, as the program writes them.
    void chooseLanguage(const QString &language)
    {
        const QString folder = QDir(environment.value(QStringLiteral("XDG_CONFIG_HOME"))).filePath(QStringLiteral("Velumora"));
        ASSERT_TRUE(QDir().mkpath(folder));
        QSaveFile file(folder + QStringLiteral("/settings.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(QJsonObject{{QStringLiteral("interfaceLanguage"), language}}).toJson());
        ASSERT_TRUE(file.commit());
    }

    // The addresses the opener was handed so far.
    QStringList openedPages()
    {
        if (!opened.open(QIODevice::ReadOnly))
            return {};
        const QStringList pages = QString::fromUtf8(opened.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        opened.close();
        return pages;
    }

    QFile opened;
};

TEST_F(AboutAccessibility, ItsLinksPressAndItsNotesAreInTheInterfacesLanguage)
{
    // Each language chosen in a system of the other one.
    const struct {
        QString language;
        QString system;
        QString title;
        QString menuItem;
        QString author;
        QString appPage;
    } cases[] = {
        {QStringLiteral("uk"), QStringLiteral("en_US.UTF-8"), QStringLiteral("Про Velumora"), QStringLiteral("Про Velumora"), QStringLiteral("Команда Velumora"),
         QStringLiteral("Сторінка програми")},
        {QStringLiteral("en"), QStringLiteral("uk_UA.UTF-8"), QStringLiteral("About Velumora"), QStringLiteral("About Velumora"), QStringLiteral("the Velumora team"),
         QStringLiteral("Product page")},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.language.toStdString());
        chooseLanguage(test.language);
        PeerProcess program(QStringLiteral("velumora"));
        PeerProcess::Options options;
        options.environment = environment;
        options.environment.insert(QStringLiteral("LANG"), test.system);
        options.environment.insert(QStringLiteral("LANGUAGE"), test.system.section(QLatin1Char('.'), 0, 0));
        ASSERT_TRUE(program.start(QStringLiteral(VELUMORA_BINARY_DIR "/velumora"), {}, options));

        // The menu bar's first title opens its menu, and its item the window.
        ASSERT_TRUE(press(program, {QStringLiteral("Velumora"), QStringLiteral("menu item")}))
            << shown(programTree(program, {})).left(4000).toStdString() << program.describe().toStdString();
        ASSERT_TRUE(press(program, {test.menuItem, QStringLiteral("menu item")})) << shown(programTree(program, {})).left(20000).toStdString();
        const std::optional<AccessibilityBus::Node> window = showing(program, {test.title, QStringLiteral("frame")});
        ASSERT_TRUE(window) << shown(programTree(program, {})).right(4000).toStdString();
        const QList<AccessibilityBus::Node> nodes = a11y.tree(*window);
        expectPressablesNamed(nodes, test.title);

        // The newest notes of the interface's language, item by item.
        const std::optional<ReleaseNotes> notes = ReleaseNotes::bundled(test.language);
        ASSERT_TRUE(notes);
        for (const QString &item : notes->items)
            EXPECT_TRUE(std::any_of(nodes.begin(), nodes.end(), [&](const AccessibilityBus::Node &node) { return node.name == item; }))
                << "the note «" << item.toStdString() << "» is not read";

        // Each link opens its page.
        const struct {
            QString link;
            QUrl page;
        } links[] = {{test.author, SiteLinks::site(test.language)}, {test.appPage, SiteLinks::appPage(test.language)}};
        for (const auto &link : links) {
            const std::optional<AccessibilityBus::Node> node = find(nodes, {link.link, QStringLiteral("link")});
            ASSERT_TRUE(node) << "no link «" << link.link.toStdString() << "»\n" << shown(nodes).toStdString();
            EXPECT_TRUE(a11y.act(*node, QStringLiteral("Press")));
            EXPECT_TRUE(PeerTools::waitFor([&] { return openedPages().contains(link.page.toString()); }, 10000 * slowdown))
                << "«" << link.link.toStdString() << "» opened " << openedPages().join(QLatin1Char(' ')).toStdString();
        }

        // Escape closes it. Found by the end of its title: in a system whose locale is not
        // installed, the title's other letters do not reach the X server's legacy name.
        ASSERT_TRUE(focusWindow(QStringLiteral(".+ Velumora")));
        ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
        EXPECT_TRUE(PeerTools::waitFor([&] { return !a11y.is(*window, AccessibilityBus::State::showing); }, 10000 * slowdown))
            << "the window still shows";
        if (HasFailure())
            std::cout << shown(nodes).toStdString() << '\n' << program.describe().toStdString() << '\n';
        program.stop();
        opened.remove();
    }
}

} // namespace
