#pragma once

// What the model uses of the public station directory: reporting a play of one of its stations.
//
// This class itself contacts nothing and answers every report with no address; the directory's
// client derives from it.

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class RadioBrowserClient {
public:
    virtual ~RadioBrowserClient() = default;

    // Reports a play of the directory station with that UUID; the callback gets, on the main
    // thread, the stream address the directory gives back, or none on any failure.
    virtual void click(const QString &uuid, std::function<void(const std::optional<QUrl> &stream)> done)
    {
        (void)uuid;
        if (done)
            done(std::nullopt);
    }
};
