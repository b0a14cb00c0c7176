// The program's entry. Self tests asked for on the command line run first, without a window
// system, and end the process; otherwise the desktop program runs (VelumoraApp::main).

#include "Velumora/App/Diagnostics.h"
#include "Velumora/App/VelumoraApp.h"

#include <QApplication>

#include <cstdlib>

int main(int argc, char **argv)
{
    {
        const QCoreApplication selfTest(argc, argv);
        Diagnostics::runIfRequested();
    }
    QApplication application(argc, argv);
    const int status = VelumoraApp::main(application);
    // The process-wide image cache and title lookup end their work queues in their destructors,
    // which run at exit and need the application object still there: exit while it is.
    std::exit(status);
}
