// Renders the program's scalable icon as the PNG sizes of the hicolor icon theme:
//     velumora-render-icon ICON.svg OUTPUT-FOLDER SIZE...
// writes OUTPUT-FOLDER/<size>x<size>/apps/<name of ICON>.png for each size.

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextStream>

int main(int argc, char **argv)
{
    // No display is needed to draw into an image.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    QTextStream error(stderr);
    const QStringList arguments = application.arguments();
    if (arguments.size() < 4) {
        error << "usage: velumora-render-icon ICON.svg OUTPUT-FOLDER SIZE...\n";
        return 2;
    }
    QSvgRenderer renderer(arguments[1]);
    if (!renderer.isValid()) {
        error << "cannot read " << arguments[1] << "\n";
        return 1;
    }
    const QString name = QFileInfo(arguments[1]).completeBaseName();
    for (const QString &word : arguments.mid(3)) {
        bool numeric = false;
        const int size = word.toInt(&numeric);
        if (!numeric || size <= 0 || size > 1024) {
            error << "not a size: " << word << "\n";
            return 2;
        }
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
        painter.end();
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(arguments[2]).arg(size);
        if (!QDir().mkpath(folder) || !image.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"))) {
            error << "cannot write into " << folder << "\n";
            return 1;
        }
    }
    return 0;
}
