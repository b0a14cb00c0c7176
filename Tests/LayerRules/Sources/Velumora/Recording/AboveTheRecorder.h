// Breaks one rule: the recorder reaches the shell above it.
#include "Velumora/App/Shell/VelumoraApp.h"
