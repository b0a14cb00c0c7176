// Breaks one rule: a system service reaches the views above it.
#include "Velumora/Views/SpectrumView.h"
