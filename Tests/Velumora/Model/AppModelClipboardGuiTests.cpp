// The title copy reaches the system clipboard of a GUI application.

#include "ModelFakes.h"

#include "Support/QtPrinters.h"
#include "Velumora/Model/WholeModel.h"

#include <QClipboard>
#include <QGuiApplication>

#include <gtest/gtest.h>

namespace {

// Needs a running QGuiApplication, since the clipboard belongs to it.
TEST(AppModelClipboard, CopyingTheTitlePutsItOnTheClipboardAsPlainText)
{
    SettingsFile settings;
    AppModel model(StationCatalog(), settings.suite(), nullptr, nullptr);
    QClipboard *clipboard = QGuiApplication::clipboard();
    // A known text makes the empty case visible: if copying without a title wrote anything, even
    // an empty string, this would be gone.
    clipboard->setText(QStringLiteral("before"));

    model.copyTrack();
    EXPECT_EQ(clipboard->text(), QStringLiteral("before")) << "no title, no copy";

    model.player()->setTrack(TrackInfo{QStringLiteral("Гурт"), QStringLiteral("Пісня")});
    model.copyTrack();
    EXPECT_EQ(clipboard->text(), QStringLiteral("Гурт — Пісня"));
    EXPECT_TRUE(model.trackJustCopied());

    // Without an artist the title stands alone, with no dash before it.
    model.player()->setTrack(TrackInfo{std::nullopt, QStringLiteral("Новини")});
    model.copyTrack();
    EXPECT_EQ(clipboard->text(), QStringLiteral("Новини"));
}

} // namespace
