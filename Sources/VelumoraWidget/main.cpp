// velumora-widget: the desktop widget. It shows what the program last wrote to the shared folder
// and sends its buttons' commands to the program, starting it when it does not run.

#include "Platform/DesktopWidgetWindow.h"
#include "VelumoraCore/WidgetShared.h"
#include "VelumoraWidget/Link/CommandSender.h"
#include "VelumoraWidget/Views/WidgetAutostart.h"
#include "VelumoraWidget/Views/WidgetLanguage.h"
#include "VelumoraWidget/Views/WidgetPictures.h"
#include "VelumoraWidget/Views/WidgetPlacement.h"
#include "VelumoraWidget/Views/WidgetPlayer.h"

#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>

int main(int argc, char *argv[])
{
    // A few static shapes redrawn when a title changes: the software renderer is the cheapest
    // wherever it runs. A user's own choice still wins.
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication application(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("velumora-widget"));
    QGuiApplication::setDesktopFileName(QLatin1String(WidgetShared::appID) + QStringLiteral(".Widget"));
    QQuickStyle::setStyle(QStringLiteral("Fusion"));
    // In the program's interface language, before any text is made.
    WidgetLanguage language;
    language.refresh();

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption preview(QStringLiteral("preview"), QStringLiteral("Show the sample entry; send nothing."));
    parser.addOption(preview);
    parser.process(application);

    const CommandSender::Desktop desktop = CommandSender::standard();
    WidgetPlayer player(WidgetPlayer::Options{desktop.container, desktop, parser.isSet(preview)});
    WidgetPlacement placement;
    WidgetAutostart autostart;

    QQmlApplicationEngine engine;
    const QString artwork = QDir(WidgetShared::folder(desktop.container)).filePath(QLatin1String(WidgetShared::artworkFolder));
    engine.addImageProvider(QStringLiteral("widget"), new WidgetPictures(artwork));
    engine.setInitialProperties({{QStringLiteral("player"), QVariant::fromValue(&player)},
                                 {QStringLiteral("placement"), QVariant::fromValue(&placement)},
                                 {QStringLiteral("autostart"), QVariant::fromValue(&autostart)}});
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/VelumoraWidget/Views/WidgetWindow.qml")));
    auto *window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    if (!window)
        return 1;
    // A language chosen in the program while the widget shows: its texts and menu follow.
    QObject::connect(&language, &WidgetLanguage::changed, &player, [&engine, &player] {
        player.retranslate();
        engine.retranslate();
    });
    if (placement.hasPosition())
        window->setPosition(placement.position());
    DesktopWidgetWindow::apply(window);
    window->show();
    return application.exec();
}
