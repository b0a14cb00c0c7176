// Reaches into the platform layer's internals, on purpose, for the layer check's own test.

#include "Platform/Internal/Handles.h"
