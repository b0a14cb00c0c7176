#pragma once

// The widget reaching into the program.
#include "Velumora/Model/AppModel.h"
