/*
 * Builds a failed playback state that carries the given message.
 */
#include "Velumora/Model/PlaybackState.h"

PlaybackState PlaybackState::failure(const QString &message)
{
    PlaybackState state(failed);
    state.m_message = message;
    return state;
}
