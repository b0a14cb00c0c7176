// Breaks one rule: the model reaches up into the desktop's services.
#include "Velumora/System/HotKeySymbols.h"
