#include "Velumora/App/Shell/StartupTrim.h"

#include "Support/PlainWindow.h"

#include <QImage>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

constexpr std::chrono::milliseconds delay{300};

// A small window of the QML engine, made but not shown, with a trim watching it.
class StartupTrimTest : public testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        window = PlainWindow::make(engine, error);
        ASSERT_TRUE(window) << error.toStdString();
        ResidentPages::Files files;
        files.files = QStringList{QStringLiteral("libQt6Quick"), QStringLiteral("libQt6Gui")};
        trim = std::make_unique<StartupTrim>(window.get(), &engine, files, delay);
        trim->onTrimmed = [this](std::uint64_t bytes) {
            ++trims;
            handedBack = bytes;
        };
    }
    void TearDown() override
    {
        trim.reset();
        window.reset();
    }

    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<StartupTrim> trim;
    int trims = 0;
    std::optional<std::uint64_t> handedBack;
};

TEST_F(StartupTrimTest, AWindowThatNeverDrewKeepsWhatItHas)
{
    QTest::qWait(int(delay.count()) * 3);
    EXPECT_EQ(trims, 0);
}

TEST_F(StartupTrimTest, OnceAfterTheFirstFrameTheLibrariesGoBackAndTheWindowStillDraws)
{
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // Not at the first frame: the start's last work (the first title, the first page) is still on.
    QTest::qWait(int(delay.count()) / 3);
    EXPECT_EQ(trims, 0);

    ASSERT_TRUE(QTest::qWaitFor([&] { return trims == 1; }, int(delay.count()) * 5));
    ASSERT_TRUE(handedBack);
    EXPECT_GT(*handedBack, 0U) << "Qt Quick and Qt Gui are mapped: their pages were asked for";

    // The pages it still draws with come back from the files.
    for (int frame = 0; frame < 3; ++frame) {
        window->update();
        QTest::qWait(50);
    }
    const QImage drawn = window->grabWindow();
    ASSERT_FALSE(drawn.isNull());
    EXPECT_EQ(drawn.pixelColor(drawn.width() - 2, drawn.height() - 2), PlainWindow::colour);
    QTest::qWait(int(delay.count()) * 2);
    EXPECT_EQ(trims, 1) << "later frames trim nothing more";
}

} // namespace
