/*
 * Carries launch, termination and opened addresses over to the model, which it looks up through
 * one static weak pointer. Each path checks that pointer, so without a model the events pass with
 * no effect on it. Command-line arguments are narrowed to addresses and then take the same way as
 * opened ones.
 */
#include "Velumora/App/Shell/AppDelegate.h"

#include "Platform/UserDefaults.h"
#include "Velumora/App/Shell/TrayStayPolicy.h"
#include "Velumora/Model/AppModel.h"
#include "Velumora/Model/Parts/Recording.h"
#include "Velumora/Model/Parts/SystemActions.h"
#include "Velumora/Model/Ports/WidgetBridge.h"
#include "VelumoraCore/WidgetCommand.h"

QPointer<AppModel> AppDelegate::s_model;

AppDelegate::AppDelegate(QObject *parent) : QObject(parent) {}

AppModel *AppDelegate::model()
{
    return s_model.data();
}

void AppDelegate::setModel(AppModel *model)
{
    s_model = model;
}

void AppDelegate::didFinishLaunching(const QStringList &arguments, TrayStayPolicy *policy)
{
    if (policy)
        policy->start();

    AppModel *model = AppDelegate::model();
    if (model) {
        // A language relaunch does not touch the stored update key; only the other branch reads
        // and clears it.
        if (arguments.contains(QLatin1String(languageRelaunchArgument))) {
            model->resumeAfterRelaunch();
            if (showSettings)
                showSettings();
        } else {
            const QString key = QLatin1String(relaunchedForUpdateKey);
            const bool relaunched = model->defaults().boolForKey(key);
            // Removed whatever its value, after it was read, so one relaunch resumes playback once
            // and not at every later launch.
            model->defaults().remove(key);
            if (relaunched)
                model->resumeAfterRelaunch();
        }
    }
}

void AppDelegate::willTerminate()
{
    AppModel *model = AppDelegate::model();
    if (!model)
        return;
    model->recording()->finishRecordings();
    if (WidgetBridge *widget = model->widget())
        widget->stop();
}

void AppDelegate::open(const QList<QUrl> &urls)
{
    for (const QUrl &url : urls) {
        const std::optional<WidgetCommand> command = WidgetCommand::fromUrl(url);
        if (!command)
            continue;
        if (AppModel *model = AppDelegate::model())
            model->systemActions()->handle(*command);
    }
}

void AppDelegate::openArguments(const QStringList &arguments)
{
    QList<QUrl> urls;
    for (const QString &argument : arguments)
        if (argument.startsWith(QLatin1String(WidgetCommand::scheme) + QLatin1Char(':'), Qt::CaseInsensitive))
            urls.append(QUrl(argument, QUrl::StrictMode));
    open(urls);
}
