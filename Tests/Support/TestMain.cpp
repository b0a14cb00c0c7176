// The entry of every test executable: a Qt application object (event loops, translations,
// resources) and GoogleTest. Window tests (NameGuiTests.cpp) get a widgets application, since the
// tray, menus and file dialogs need one; they choose their display before it is made: offscreen,
// or an X server for files that ask for one (XvfbDisplay.h).
#ifdef VELUMORA_GUI_TEST
#include "Support/XvfbDisplay.h"

#include <QApplication>
#else
#include <QCoreApplication>
#endif

#include "VelumoraCore/Localization.h"

#include "Support/QmlFaults.h"

#include <QLatin1StringView>
#include <QMessageLogContext>

#include <gtest/gtest.h>

#if defined(VELUMORA_GUI_TEST) && defined(VELUMORA_ADDRESS_SANITIZER)
// Qt's libraries have no frame pointers: window tests unwind allocations fully, so that the leak
// suppressions of Qt Quick's pictures see the frames they name.
extern "C" const char *__asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}
#endif

namespace {

QtMessageHandler passOn = nullptr;

// A warning of QML, its JavaScript or the meta-object system is a fault of the views or of a call
// into C++ that does not exist: it fails the test that caused it.
bool isQmlFault(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtWarningMsg && type != QtCriticalMsg && type != QtFatalMsg)
        return false;
    return QmlFaults::isFault(QLatin1StringView(context.category ? context.category : ""), message);
}

void failOnQmlFaults(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (isQmlFault(type, context, message) && testing::UnitTest::GetInstance()->current_test_info())
        ADD_FAILURE() << "QML or meta-object warning: " << message.toStdString();
    if (passOn)
        passOn(type, context, message);
}

} // namespace

int main(int argc, char **argv)
{
    passOn = qInstallMessageHandler(failOnQmlFaults);
#ifdef VELUMORA_GUI_TEST
    // Screenshot tests draw on a real X server with the software renderer.
    if (XvfbDisplay::requested()) {
        XvfbDisplay::prepareProcess();
        if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
            qputenv("QT_QUICK_BACKEND", "software");
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    // Every test starts in the program's Ukrainian as the program starts in it, counts in their
    // forms included; a test that switches the language puts this one back.
    Localization::install(QStringLiteral("uk"));
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
