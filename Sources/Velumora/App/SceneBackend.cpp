/*
 * Decides at start whether Qt Quick draws in software: a backend named in the environment settles
 * it, else the renderer's name that a child process reports. startProbe leaves that child in a
 * function-local static and apply takes it out, so both belong before the first window.
 */
#include "Velumora/App/SceneBackend.h"

#include "Platform/OpenGLRenderer.h"

#include <QCoreApplication>
#include <QProcess>
#include <QQuickWindow>
#include <QSGRendererInterface>

SceneBackend::Choice SceneBackend::choose(const QString &userBackend, const Probe &probe)
{
    if (!userBackend.isEmpty())
        return {false, QStringLiteral("Scene graph: %1, as the environment asks").arg(userBackend)};
    const std::optional<QString> renderer = probe ? probe() : std::nullopt;
    if (!renderer)
        return {true, QStringLiteral("Scene graph: software renderer (no OpenGL)")};
    if (OpenGLRenderer::drawsOnProcessor(renderer))
        return {true, QStringLiteral("Scene graph: software renderer (OpenGL is emulated: %1)").arg(*renderer)};
    return {false, QStringLiteral("Scene graph: OpenGL (%1)").arg(*renderer)};
}

QString SceneBackend::userBackend()
{
    for (const char *name : {"QT_QUICK_BACKEND", "QSG_RHI_BACKEND"})
        if (const QString value = qEnvironmentVariable(name); !value.isEmpty())
            return QStringLiteral("%1=%2").arg(QLatin1String(name), value);
    return {};
}

namespace {
std::unique_ptr<QProcess> &startedProbe()
{
    static std::unique_ptr<QProcess> child;
    return child;
}
} // namespace

void SceneBackend::startProbe()
{
    // A second call finds the child and starts no other.
    if (userBackend().isEmpty() && !startedProbe())
        startedProbe() = OpenGLRenderer::startChild(QCoreApplication::applicationFilePath());
}

SceneBackend::Choice SceneBackend::apply()
{
    // Moving empties the static, so the child object goes when this call returns, not at program
    // exit.
    const std::unique_ptr<QProcess> started = std::move(startedProbe());
    const Choice choice = choose(userBackend(), [&started] {
        // Without a started child, the probe runs now.
        return started ? OpenGLRenderer::answerOf(*started) : OpenGLRenderer::probeInChild(QCoreApplication::applicationFilePath());
    });
    if (choice.software)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    return choice;
}
