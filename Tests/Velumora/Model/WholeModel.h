#pragma once

// The root and every part of it, for the tests that drive the whole model through its parts: the
// root's header itself only declares them.

#include "Platform/UserDefaults.h"
#include "Velumora/Model/AppModel.h"
#include "Velumora/Model/AppSheet.h"
#include "Velumora/Model/Parts/EventLog.h"
#include "Velumora/Model/Parts/Listening.h"
#include "Velumora/Model/Parts/Navigation.h"
#include "Velumora/Model/Parts/Player.h"
#include "Velumora/Model/Parts/Recognition.h"
#include "Velumora/Model/Parts/Recording.h"
#include "Velumora/Model/Parts/Sleep.h"
#include "Velumora/Model/Parts/Sound.h"
#include "Velumora/Model/Parts/StationLibrary.h"
#include "Velumora/Model/Parts/SystemActions.h"
#include "Velumora/Model/Parts/TrackFlow.h"
#include "Velumora/Model/Parts/WorldSearch.h"
#include "VelumoraCore/PlaybackState.h"
