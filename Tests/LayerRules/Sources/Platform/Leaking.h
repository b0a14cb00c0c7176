#pragma once

// A platform header that shows its library, on purpose, for the layer check's own test.

#include <libavcodec/avcodec.h>
