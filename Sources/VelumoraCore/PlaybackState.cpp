/*
 * Builds a failed state with its message and turns a state into its short name, where the message
 * appears only for a failure.
 */
#include "VelumoraCore/PlaybackState.h"

PlaybackState PlaybackState::failure(const QString &message)
{
    PlaybackState state(failed);
    state.m_message = message;
    return state;
}

QString PlaybackState::name() const
{
    switch (m_case) {
    case failed:
        return QStringLiteral("failed(\"%1\")").arg(m_message);
    case stopped:
        return QStringLiteral("stopped");
    case connecting:
        return QStringLiteral("connecting");
    case buffering:
        return QStringLiteral("buffering");
    case playing:
        return QStringLiteral("playing");
    case paused:
        return QStringLiteral("paused");
    }
    // Reached only when m_case holds a value outside the enumeration.
    return {};
}
