// Breaks one rule: the shell reaches a self test, which runs instead of it. The terminal text
// beside it is the one self-test header the shell may take.
#include "Velumora/App/SelfTests/Diagnostics.h"
#include "Velumora/App/SelfTests/ProbeText.h"
