// The program's entry. Self tests asked for on the command line run first and end the process.

#include "Velumora/App/Diagnostics.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    Diagnostics::runIfRequested();
    return 0;
}
