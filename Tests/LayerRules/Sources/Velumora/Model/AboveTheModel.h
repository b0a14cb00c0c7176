// Breaks one rule: the model reaches into the shell.
#include "Velumora/App/Shell/MenuCommands.h"
