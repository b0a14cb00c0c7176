#pragma once

// Breaks the core's rules on purpose, for the layer check's own test.

#include "Platform/SerialQueue.h"
#include "VelumoraCore/Expected.h"

#include <QString>
#include <pulse/pulseaudio.h>
#include <vector>
