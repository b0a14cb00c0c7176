#pragma once

// Runs one stream source on a queue of its own and keeps every event it delivers, for tests of
// stream connections (and of other sources that report StreamConnection events).
//
//     StreamRecorder recorder;
//     recorder.open(server.url("/live"));
//     ASSERT_TRUE(recorder.waitForEnd());
//     EXPECT_EQ(recorder.audio(), expectedAudio);

#include "Support/SourceRecorder.h"
#include "Velumora/Audio/StreamConnection.h"

class StreamRecorder : public SourceRecorder<StreamConnection> {
public:
    // Short time constants so that tests of stalls run in a fraction of a second.
    [[nodiscard]] static StreamConnection::Settings quick(std::chrono::milliseconds stall = std::chrono::milliseconds(3000))
    {
        StreamConnection::Settings settings;
        settings.connectTimeout = std::chrono::milliseconds(3000);
        settings.stallTimeout = stall;
        return settings;
    }

    void open(const QUrl &url, StreamConnection::Settings settings = quick(), const QString &userAgent = QStringLiteral("Velumora/test (Linux)"))
    {
        begin([&](StreamConnection::EventHandler handler) {
            return std::make_unique<StreamConnection>(url, userAgent, queue(), std::move(handler), std::move(settings));
        });
    }

    // Until a terminal event arrived.
    [[nodiscard]] bool waitForEnd(std::chrono::milliseconds timeout = std::chrono::seconds(10)) const
    {
        return waitFor([this] { return terminal().has_value(); }, timeout);
    }

    [[nodiscard]] std::optional<Event> terminal() const
    {
        for (const Event &event : events())
            if (event.isTerminal())
                return event;
        return std::nullopt;
    }
    [[nodiscard]] qsizetype audioSize() const { return audio().size(); }
    // For each metadata event, the number of audio bytes delivered before it.
    [[nodiscard]] QList<qsizetype> metadataPositions() const
    {
        QList<qsizetype> positions;
        qsizetype audio = 0;
        for (const Event &event : events()) {
            if (const auto *bytes = event.get<Event::Audio>())
                audio += bytes->bytes.size();
            else if (event.get<Event::Metadata>())
                positions.append(audio);
        }
        return positions;
    }
    // The error of the end event; none when there is none or the end had no error.
    [[nodiscard]] std::optional<StreamConnection::Error> endError() const
    {
        const std::optional<Event> last = terminal();
        if (!last)
            return std::nullopt;
        if (const auto *end = last->get<Event::End>())
            return end->error;
        return std::nullopt;
    }
    [[nodiscard]] std::optional<StreamConnection::Failure> failure() const
    {
        const std::optional<StreamConnection::Error> error = endError();
        if (error)
            if (const auto *failure = error->get<StreamConnection::Failure>())
                return *failure;
        return std::nullopt;
    }

    // What every source promises: a head at most once and before any audio or metadata, no empty
    // audio, at most one terminal event and nothing after it. Empty when kept; else what broke.
    [[nodiscard]] std::string brokenPromise() const
    {
        const std::vector<Event> all = events();
        bool sawHead = false;
        bool sawBody = false;
        for (size_t i = 0; i < all.size(); ++i) {
            const Event &event = all[i];
            if (event.get<Event::Head>()) {
                if (sawHead || sawBody)
                    return "a head after the first event of the body or a second head";
                sawHead = true;
            } else if (const auto *audio = event.get<Event::Audio>()) {
                if (audio->bytes.isEmpty())
                    return "an empty audio event";
                sawBody = true;
            } else if (event.get<Event::Metadata>()) {
                sawBody = true;
            }
            if ((event.get<Event::Audio>() || event.get<Event::Metadata>()) && !sawHead)
                return "audio or metadata before the head";
            if (event.isTerminal() && i + 1 != all.size())
                return "an event after the terminal one";
        }
        return {};
    }

};
