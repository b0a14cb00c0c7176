// The program's entry. Self tests asked for on the command line run first, without a window
// system, and end the process; otherwise the desktop program runs (VelumoraApp::main).

#include "Velumora/App/Diagnostics.h"
#include "Velumora/App/VelumoraApp.h"

#include <QApplication>

int main(int argc, char **argv)
{
    {
        const QCoreApplication selfTest(argc, argv);
        Diagnostics::runIfRequested();
    }
    QApplication application(argc, argv);
    // Everything the program made, its picture cache and title lookup with their work queues
    // among it, ends inside VelumoraApp::main, before the application object.
    return VelumoraApp::main(application);
}
