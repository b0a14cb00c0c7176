// Breaks one rule: an adapter reaches the shell that hands it to the model.
#include "Velumora/App/Shell/VelumoraApp.h"
