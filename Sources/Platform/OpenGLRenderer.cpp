/*
 * The parent starts a program with a flag, the child probes its own context and prints one
 * prefixed line, and the parent picks the name out of that output. Starting and collecting are
 * separate steps that share only the QProcess. Any failure along the way ends as an empty
 * optional, which the final classification treats as drawing on the processor.
 */
#include "Platform/OpenGLRenderer.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QProcess>

#include <array>
#include <cstdio>

namespace {

// Written by the child and searched for by the parent, so other lines on standard output do no
// harm.
constexpr char answerPrefix[] = "renderer: ";

} // namespace

std::optional<QString> OpenGLRenderer::probe()
{
    // Declared before the context so that it is destroyed after it.
    QOffscreenSurface surface;
    surface.create();
    if (!surface.isValid())
        return std::nullopt;
    QOpenGLContext context;
    if (!context.create() || !context.makeCurrent(&surface))
        return std::nullopt;
    // The string belongs to the driver and may be null, so it is copied while the context is still
    // current.
    const auto *name = reinterpret_cast<const char *>(context.functions()->glGetString(GL_RENDERER));
    std::optional<QString> renderer;
    if (name)
        renderer = QString::fromUtf8(name);
    context.doneCurrent();
    return renderer;
}

int OpenGLRenderer::answerAsChild(int argc, char **argv)
{
    const QGuiApplication application(argc, argv);
    const std::optional<QString> renderer = probe();
    if (!renderer)
        return 1;
    // Collapsing white space keeps the name on one line, as the parser reads no further than the
    // line's end.
    std::printf("%s%s\n", answerPrefix, renderer->simplified().toUtf8().constData());
    std::fflush(stdout);
    return 0;
}

std::optional<QString> OpenGLRenderer::probeInChild(const QString &program, std::chrono::milliseconds wait)
{
    const std::unique_ptr<QProcess> child = startChild(program);
    return answerOf(*child, wait);
}

std::unique_ptr<QProcess> OpenGLRenderer::startChild(const QString &program)
{
    auto child = std::make_unique<QProcess>();
    child->setProgram(program);
    child->setArguments({QLatin1String(childFlag)});
    // Its complaints (no display, no driver) are not the program's.
    child->setStandardErrorFile(QProcess::nullDevice());
    child->start(QIODevice::ReadOnly);
    return child;
}

std::optional<QString> OpenGLRenderer::answerOf(QProcess &child, std::chrono::milliseconds wait)
{
    // This blocks the caller. After a kill, the second, short wait lets the process be reaped
    // before its QProcess goes away.
    if (!child.waitForFinished(int(wait.count()))) {
        child.kill();
        child.waitForFinished(1000);
        return std::nullopt;
    }
    // A child that found no renderer exits with 1, so its output is not read.
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return std::nullopt;
    return parseAnswer(child.readAllStandardOutput());
}

std::optional<QString> OpenGLRenderer::parseAnswer(const QByteArray &output)
{
    for (const QByteArray &line : output.split('\n'))
        if (line.startsWith(answerPrefix)) {
            // Trimming also drops a carriage return left by splitting at the line feed. A blank
            // name does not end the search.
            const QString name = QString::fromUtf8(line.mid(qstrlen(answerPrefix))).trimmed();
            if (!name.isEmpty())
                return name;
        }
    return std::nullopt;
}

bool OpenGLRenderer::drawsOnProcessor(const std::optional<QString> &renderer)
{
    if (!renderer || renderer->trimmed().isEmpty())
        return true;
    // Mesa's names for its processor rasterizers, as they appear in GL_RENDERER ("llvmpipe (LLVM
    // 15.0.6, 256 bits)", "softpipe", "Software Rasterizer" for swrast).
    static constexpr std::array<const char *, 4> names{"llvmpipe", "softpipe", "swrast", "software rasterizer"};
    // Case is ignored because the entries are lower case while the driver may report "Software
    // Rasterizer".
    for (const char *name : names)
        if (renderer->contains(QLatin1String(name), Qt::CaseInsensitive))
            return true;
    return false;
}
