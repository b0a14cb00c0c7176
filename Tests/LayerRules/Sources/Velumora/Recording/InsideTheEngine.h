// Breaks one rule: the recorder takes more of the engine than its decoder.
#include "Velumora/Audio/RadioEngine.h"
