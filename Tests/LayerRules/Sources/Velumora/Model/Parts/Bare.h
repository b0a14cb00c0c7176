// Breaks one rule: an include that only the private include path resolves.
#include "VelumoraApp.h"
