// The program's entry. Self tests asked for on the command line run first, without a window
// system, and end the process; otherwise the desktop program runs (VelumoraApp::main), under the
// process's one application object.

#include "Platform/OpenGLRenderer.h"
#include "Platform/WindowActivation.h"
#include "Velumora/App/SelfTests/Diagnostics.h"
#include "Velumora/App/Shell/VelumoraApp.h"

#include <QApplication>

#include <cstring>

int main(int argc, char **argv)
{
    // The child the program starts to learn which OpenGL renderer the desktop has.
    if (argc == 2 && std::strcmp(argv[1], OpenGLRenderer::childFlag) == 0)
        return OpenGLRenderer::answerAsChild(argc, argv);
    // A self test gets an application object of its own and ends the process. No other one may
    // come before the QApplication: ending it runs Qt's clean-ups, which drop the factory of the
    // Qt Quick windows' accessible objects (installed when the library loads), and the windows
    // would then never reach screen readers.
    Diagnostics::runIfRequested(argc, argv);
    // The views are compiled ahead of time; QML's JIT would only add its code's memory for the few
    // functions left to it (about 1 MiB, at no measurable gain in time).
    if (!qEnvironmentVariableIsSet("QV4_FORCE_INTERPRETER"))
        qputenv("QV4_FORCE_INTERPRETER", "1");
    // Before the application object, whose X11 connection takes the startup id away.
    const WindowActivation::Launch launch = WindowActivation::launch();
    QApplication application(argc, argv);
    // Everything the program made, its picture cache and title lookup with their work queues
    // among it, ends inside VelumoraApp::main, before the application object.
    return VelumoraApp::main(application, launch.token());
}
