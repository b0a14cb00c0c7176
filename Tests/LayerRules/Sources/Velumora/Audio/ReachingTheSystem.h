// Breaks one rule: the engine reaches up into the desktop's services.
#include "Velumora/System/DesktopNotifier.h"
