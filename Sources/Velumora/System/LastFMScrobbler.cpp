/*
 * Passes the model's two playback events on to a shared Last.fm client, which does the queueing
 * and sending; without a client both events are dropped.
 */
#include "Velumora/System/LastFMScrobbler.h"

LastFMScrobbler::LastFMScrobbler(std::shared_ptr<LastFMClient> client) : m_client(std::move(client)) {}

std::shared_ptr<LastFMScrobbler> LastFMScrobbler::make(const std::optional<QString> &queueFile, LastFMClient::Options options)
{
    return std::make_shared<LastFMScrobbler>(std::make_shared<LastFMClient>(queueFile, std::move(options)));
}

void LastFMScrobbler::nowPlaying(const PlayedTrack &track)
{
    if (m_client)
        m_client->nowPlaying(track);
}

void LastFMScrobbler::trackEnded(const PlayedTrack &track, bool finished)
{
    if (m_client)
        m_client->trackEnded(track, finished);
}
