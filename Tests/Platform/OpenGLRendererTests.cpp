/*
 * Checks two static functions that decide how the program can draw. One reads a child process's
 * output and extracts the renderer name from it, and the other judges from such a name whether
 * drawing falls to the processor. Both work on plain text, so no graphics context is needed here.
 */
#include "Platform/OpenGLRenderer.h"

#include <gtest/gtest.h>

namespace {

TEST(OpenGLRenderer, ProcessorRasterizersAreRecognisedByTheirName)
{
    struct Case {
        std::optional<QString> renderer;
        bool onProcessor;
    };
    // Real cards may mention LLVM as well, as the AMD and SVGA3D names do, so that word alone must
    // not count. The comparison ignores case, and a name of nothing but spaces counts as no name.
    const Case cases[] = {
        // Mesa's own names, as GL_RENDERER gives them.
        {QStringLiteral("llvmpipe (LLVM 15.0.6, 256 bits)"), true},
        {QStringLiteral("LLVMPIPE (LLVM 11.0.1, 128 bits)"), true},
        {QStringLiteral("softpipe"), true},
        {QStringLiteral("Software Rasterizer"), true},
        {QStringLiteral("Mesa swrast"), true},
        // No OpenGL, or no name: nothing to draw with but the processor.
        {std::nullopt, true},
        {QString(), true},
        {QStringLiteral("  "), true},
        // Graphics cards and their drivers.
        {QStringLiteral("Mesa Intel(R) UHD Graphics 620 (KBL GT2)"), false},
        {QStringLiteral("AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)"), false},
        {QStringLiteral("NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2"), false},
        {QStringLiteral("virgl (Intel(R) UHD Graphics 620)"), false},
        {QStringLiteral("SVGA3D; build: RELEASE;  LLVM;"), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(OpenGLRenderer::drawsOnProcessor(c.renderer), c.onProcessor)
            << (c.renderer ? '"' + c.renderer->toStdString() + '"' : std::string("no OpenGL"));
}

} // namespace

namespace {

TEST(OpenGLRenderer, TheChildsAnswerIsItsRendererLine)
{
    struct Case {
        QByteArray output;
        std::optional<QString> renderer;
    };
    // The line is found by its prefix wherever it stands, with or without a newline at its end. A
    // prefix with nothing after it gives no renderer, the same as no such line at all.
    const Case cases[] = {
        {"renderer: llvmpipe (LLVM 15.0.6, 256 bits)\n", QStringLiteral("llvmpipe (LLVM 15.0.6, 256 bits)")},
        {"renderer: Mesa Intel(R) UHD Graphics 620", QStringLiteral("Mesa Intel(R) UHD Graphics 620")},
        // Lines a driver or Qt printed around it do not count.
        {"libEGL warning: DRI2: failed to authenticate\nrenderer: softpipe\n", QStringLiteral("softpipe")},
        {"", std::nullopt},
        {"renderer: \n", std::nullopt},
        {"could not connect to display\n", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(OpenGLRenderer::parseAnswer(c.output), c.renderer) << c.output.toStdString();
}

} // namespace
