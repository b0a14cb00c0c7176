// Breaks one rule: a part of the model reaches up into what the views bind to.
#include "Velumora/Model/ViewModels/NowPlayingModel.h"
