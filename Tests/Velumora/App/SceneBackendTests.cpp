/*
 * Runs the choice of scene graph renderer over a table of cases. Each case gives the backend text
 * the user may have set and what the OpenGL probe would report; the choice made from them is
 * checked for its flag and log line, then handed back with the same user text to ask whether
 * drawing falls on the processor. The probe is a callback, so no case needs a real OpenGL driver.
 */
#include "Velumora/App/Shell/SceneBackend.h"

#include <gtest/gtest.h>

namespace {

TEST(SceneBackend, SoftwareWhereOpenGLIsEmulatedOrMissingUnlessTheUserChose)
{
    // An empty renderer stands for a probe that finds no OpenGL. The two flags differ in one case:
    // with QT_QUICK_BACKEND=software, software is false because the choice changes nothing, yet
    // onProcessor is true.
    struct Case {
        QString userBackend;
        std::optional<QString> renderer;
        bool probed;
        bool software;
        bool onProcessor;
        QString logLine;
    };
    const Case cases[] = {
        {QString(), QStringLiteral("llvmpipe (LLVM 15.0.6, 256 bits)"), true, true, true,
         QStringLiteral("Scene graph: software renderer (OpenGL is emulated: llvmpipe (LLVM 15.0.6, 256 bits))")},
        {QString(), QStringLiteral("softpipe"), true, true, true, QStringLiteral("Scene graph: software renderer (OpenGL is emulated: softpipe)")},
        {QString(), std::nullopt, true, true, true, QStringLiteral("Scene graph: software renderer (no OpenGL)")},
        {QString(), QStringLiteral("Mesa Intel(R) HD Graphics 520 (SKL GT2)"), true, false, false,
         QStringLiteral("Scene graph: OpenGL (Mesa Intel(R) HD Graphics 520 (SKL GT2))")},
        // The user's choice wins, and nothing is probed for it.
        {QStringLiteral("QT_QUICK_BACKEND=opengl"), QStringLiteral("llvmpipe"), false, false, false,
         QStringLiteral("Scene graph: QT_QUICK_BACKEND=opengl, as the environment asks")},
        {QStringLiteral("QT_QUICK_BACKEND=software"), QStringLiteral("Mesa Intel(R) UHD Graphics 620"), false, false, true,
         QStringLiteral("Scene graph: QT_QUICK_BACKEND=software, as the environment asks")},
    };
    for (const Case &c : cases) {
        bool probed = false;
        // The callback notes that it was called, which is how the cases with a user backend show
        // that the probe was skipped.
        const SceneBackend::Choice choice = SceneBackend::choose(c.userBackend, [&] {
            probed = true;
            return c.renderer;
        });
        const std::string label = c.userBackend.toStdString() + " / " + c.renderer.value_or(QStringLiteral("none")).toStdString();
        EXPECT_EQ(probed, c.probed) << label;
        EXPECT_EQ(choice.software, c.software) << label;
        EXPECT_EQ(choice.logLine, c.logLine) << label;
        // The user's software renderer draws on the processor as much as the chosen one.
        EXPECT_EQ(SceneBackend::drawsOnProcessor(c.userBackend, choice), c.onProcessor) << label;
    }
}

} // namespace
