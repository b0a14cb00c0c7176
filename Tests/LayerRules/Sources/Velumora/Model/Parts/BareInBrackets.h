// Breaks one rule: an include in angle brackets that only the private include path resolves.
#include <AboveTheModel.h>
