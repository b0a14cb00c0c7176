// Breaks one rule: a path that names the model and steps out of it to the shell.
#include "Velumora/Model/../App/MenuCommands.h"
