// Breaks one rule: a part of the model reaches its siblings through the root.
#include "Velumora/Model/AppModel.h"
