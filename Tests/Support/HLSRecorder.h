#pragma once

// Runs one HLS client on a queue of its own and keeps every event it delivers.
//
//     HLSRecorder recorder;
//     recorder.open(server.url("/live/index.m3u8"));
//     ASSERT_TRUE(recorder.waitForEnd());
//     EXPECT_EQ(recorder.titles(), QStringList{"Band - Song"});

#include "Support/SourceRecorder.h"
#include "Velumora/Audio/HLSConnection.h"

#include <string>

class HLSRecorder : public SourceRecorder<HLSConnection> {
public:

    // Waits short enough for tests: targets may be a tenth of a second, a live stream that stops
    // changing ends after a second, a silent transfer after three.
    [[nodiscard]] static HLSConnection::Settings quick()
    {
        HLSConnection::Settings settings;
        settings.transferTimeout = std::chrono::milliseconds(3000);
        settings.minimumTargetDuration = std::chrono::milliseconds(100);
        settings.minimumStallLimit = std::chrono::milliseconds(1000);
        settings.stallTargetDurations = 4;
        return settings;
    }

    void open(const QUrl &url, std::optional<QString> text = std::nullopt, HLSConnection::Settings settings = quick(),
              const QString &userAgent = QStringLiteral("Velumora/test (Linux)"))
    {
        begin([&](StreamConnection::EventHandler handler) {
            return std::make_unique<HLSConnection>(url, std::move(text), userAgent, queue(), std::move(handler), std::move(settings));
        });
    }
    [[nodiscard]] bool waitForEnd(std::chrono::milliseconds timeout = std::chrono::seconds(15)) const
    {
        return waitFor([this] { return end().has_value(); }, timeout);
    }

    [[nodiscard]] std::optional<Event::End> end() const
    {
        return first<Event::End>();
    }
    [[nodiscard]] Clock::time_point endTime() const
    {
        Clock::time_point at{};
        (void)first<Event::End>(&at);
        return at;
    }
    // The end's error text, "" for an end without error, "(no end)" while there is none.
    [[nodiscard]] QString endText() const
    {
        const auto last = end();
        if (!last)
            return QStringLiteral("(no end)");
        return last->error ? last->error->description() : QString();
    }
    template <typename E>
    [[nodiscard]] std::optional<E> endError() const
    {
        const auto last = end();
        if (last && last->error)
            if (const E *error = last->error->template get<E>())
                return *error;
        return std::nullopt;
    }
    // The kinds of the events in order: "head", "audio", "metadata", "end".
    [[nodiscard]] QStringList kinds() const
    {
        QStringList list;
        for (const Event &event : events()) {
            if (event.get<Event::Head>())
                list.append(QStringLiteral("head"));
            else if (event.get<Event::Audio>())
                list.append(QStringLiteral("audio"));
            else if (event.get<Event::Metadata>())
                list.append(QStringLiteral("metadata"));
            else if (event.get<Event::End>())
                list.append(QStringLiteral("end"));
            else
                list.append(QStringLiteral("other"));
        }
        return list;
    }

    // What every source promises: a head once and before any audio, no empty audio, no playlist
    // or hls events, at most one end and nothing after it. Empty when kept; else what broke.
    [[nodiscard]] std::string brokenPromise() const
    {
        const std::vector<Event> all = events();
        bool sawHead = false;
        for (size_t i = 0; i < all.size(); ++i) {
            const Event &event = all[i];
            if (event.get<Event::Head>()) {
                if (sawHead)
                    return "a second head";
                sawHead = true;
            } else if (const auto *audio = event.get<Event::Audio>()) {
                if (audio->bytes.isEmpty())
                    return "an empty audio event";
                if (!sawHead)
                    return "audio before the head";
            } else if (event.get<Event::Streams>() || event.get<Event::HLSPlaylist>()) {
                return "a playlist or hls event";
            }
            if (event.isTerminal() && i + 1 != all.size())
                return "an event after the end";
        }
        return {};
    }

};
