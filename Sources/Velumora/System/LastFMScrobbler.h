#pragma once

// The model's scrobbler through the program's Last.fm client. The client also serves the Last.fm
// settings (connect, the scrobbling switch, the waiting count), so the program keeps it through
// client().

#include "Velumora/Model/Ports/Scrobbler.h"
#include "Velumora/System/LastFMClient.h"

#include <QString>

#include <memory>
#include <optional>

class LastFMScrobbler final : public Scrobbler {
public:
    explicit LastFMScrobbler(std::shared_ptr<LastFMClient> client);

    // A new client of the given queue file (none: the queue stays in memory) and options (the
    // scrobbling switch's setting, the log); what AppModelServices::makeScrobbler wants.
    [[nodiscard]] static std::shared_ptr<LastFMScrobbler> make(const std::optional<QString> &queueFile,
                                                               LastFMClient::Options options = {});

    [[nodiscard]] const std::shared_ptr<LastFMClient> &client() const { return m_client; }

    void nowPlaying(const PlayedTrack &track) override;
    void trackEnded(const PlayedTrack &track, bool finished) override;
    // Nothing waits: the client writes its queue file whenever the queue changes.
    void flush() override {}
    [[nodiscard]] LastFMAccount *account() const override { return m_client.get(); }

private:
    std::shared_ptr<LastFMClient> m_client;
};
