#pragma once

// The lasting problem of song recognition that the recognition views show.

#include <QtGlobal>

enum class RecognitionTrouble : quint8 {
    failing, // recent tries failed
    notAllowed, // the service refuses this program
};
