// Breaks one rule: a system service takes more of the model than its ports.
#include "Velumora/Model/AppModel.h"
