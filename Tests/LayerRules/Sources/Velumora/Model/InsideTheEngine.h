// Breaks one rule: the model reaches inside the engine.
#include "Velumora/Audio/RadioEngine.h"
