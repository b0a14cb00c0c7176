#pragma once

// Breaks the core's rules on purpose, for the layer check's own test.

#include "VelumoraCore/Expected.h"
#include "Platform/SerialQueue.h"

#include <QString>
#include <pulse/pulseaudio.h>
#include <vector>
