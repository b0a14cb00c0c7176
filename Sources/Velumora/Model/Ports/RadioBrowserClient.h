#pragma once

// What the model uses of the public station directory: station searches page by page, the
// country and tag lists the filters offer, and reporting a play of one of its stations.
//
// This class itself contacts nothing: every request fails at once and every report gets no
// address. The directory's network client derives from it.

#include "VelumoraCore/Directory/RadioBrowserCountry.h"
#include "VelumoraCore/Directory/RadioBrowserQuery.h"
#include "VelumoraCore/Directory/RadioBrowserTag.h"
#include "VelumoraCore/Station.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class RadioBrowserClient {
public:
    // One page of a search: the playable stations in the directory's order, and how many records
    // the reply held before the unplayable and undecodable ones were left out (a full page means
    // that a further one may exist).
    struct Page {
        QList<Station> stations;
        qsizetype fetched = 0;
        bool operator==(const Page &) const = default;
    };

    // A request in flight; 0 stands for none.
    using Ticket = quint64;
    // Called on the main thread with the answer, or none when no server and no stored answer
    // gave one ("Radio Browser не відповідає"). Never called for a cancelled request.
    template <typename Value>
    using Done = std::function<void(const std::optional<Value> &)>;

    virtual ~RadioBrowserClient() = default;

    virtual Ticket search(const RadioBrowser::Query &query, Done<Page> done)
    {
        (void)query;
        if (done)
            done(std::nullopt);
        return 0;
    }
    virtual Ticket countries(Done<QList<RadioBrowser::Country>> done)
    {
        if (done)
            done(std::nullopt);
        return 0;
    }
    virtual Ticket tags(int limit, Done<QList<RadioBrowser::Tag>> done)
    {
        (void)limit;
        if (done)
            done(std::nullopt);
        return 0;
    }
    // The request's callback is not called after this; an unknown ticket is ignored.
    virtual void cancel(Ticket ticket) { (void)ticket; }

    // Reports a play of the directory station with that UUID; the callback gets, on the main
    // thread, the stream address the directory gives back, or none on any failure.
    virtual void click(const QString &uuid, std::function<void(const std::optional<QUrl> &stream)> done)
    {
        (void)uuid;
        if (done)
            done(std::nullopt);
    }
};
