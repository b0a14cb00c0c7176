// Breaks one rule: the platform layer reaches the program above it.
#include "Velumora/Model/AppModel.h"
