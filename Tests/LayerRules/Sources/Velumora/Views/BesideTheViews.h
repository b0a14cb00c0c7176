// Breaks one rule: a view reaches the system services beside it instead of the model.
#include "Velumora/System/DesktopNotifier.h"
