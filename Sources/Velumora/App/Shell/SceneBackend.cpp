/*
 * Decides how Qt Quick draws, from the environment first and an OpenGL probe in a child process
 * second. The probe may be started early and is collected by apply(), which otherwise runs one
 * itself. The decision is a plain function of its inputs; only apply() changes the process, and it
 * must run before the first window is made, as Qt fixes the graphics API then.
 */
#include "Velumora/App/Shell/SceneBackend.h"

#include "Platform/OpenGLRenderer.h"

#include <QCoreApplication>
#include <QProcess>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QThreadPool>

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

bool SceneBackend::drawsOnProcessor(const QString &userBackend, const Choice &choice)
{
    // The whole "name=value" text is compared, ignoring case: "QT_QUICK_BACKEND=Software" matches,
    // while a QSG_RHI_BACKEND setting never does.
    return choice.software || userBackend.compare(QLatin1String("QT_QUICK_BACKEND=software"), Qt::CaseInsensitive) == 0;
}

QString SceneBackend::userBackend()
{
    // The first variable with a value wins, so QT_QUICK_BACKEND hides QSG_RHI_BACKEND when both
    // are set.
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
    if (userBackend().isEmpty() && !startedProbe())
        startedProbe() = OpenGLRenderer::startChild(QCoreApplication::applicationFilePath());
}

SceneBackend::Choice SceneBackend::apply()
{
    // Taking the child out empties the shared slot, and the process object is destroyed when
    // apply() returns.
    const std::unique_ptr<QProcess> started = std::move(startedProbe());
    const QString user = userBackend();
    const Choice choice = choose(user, [&started] {
        return started ? OpenGLRenderer::answerOf(*started) : OpenGLRenderer::probeInChild(QCoreApplication::applicationFilePath());
    });
    if (choice.software)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    if (drawsOnProcessor(user, choice))
        QThreadPool::globalInstance()->setMaxThreadCount(1);
    return choice;
}
