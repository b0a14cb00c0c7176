// Breaks one rule: the engine reaches up into the model.
#include "Velumora/Model/AppModel.h"
