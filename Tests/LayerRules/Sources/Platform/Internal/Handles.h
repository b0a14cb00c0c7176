#pragma once

// Internal headers may include the libraries.

#include <ogg/ogg.h>
