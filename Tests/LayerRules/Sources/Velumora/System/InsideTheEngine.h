// Breaks one rule: a system service takes the engine, which it reaches only through the model's ports.
#include "Velumora/Audio/RadioEngine.h"
