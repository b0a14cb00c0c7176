#pragma once

// The station directory's self test: finds the directory's servers by their SRV records, makes
// one search, fetches the country and tag lists and reports a play of the first station found,
// through the program's own client. The server addresses and service name come from a copy of
// the listener's settings ("radioBrowserAddresses", "radioBrowserService"); the replies are kept
// in a folder of the test's own, so every answer comes from a server.

#include <QHostAddress>
#include <QString>
#include <QTextStream>

#include <chrono>

struct RadioBrowserProbe {
    struct Settings {
        // The DNS server asked for the SRV records instead of the system's (tests).
        QHostAddress nameserver {};
        // How long each step may wait for the client's answer.
        std::chrono::milliseconds answerWait {60000};
    };

    // Stations asked for, stations listed, tags asked for.
    static constexpr qint64 pageSize = 20;
    static constexpr qsizetype listed = 8;
    static constexpr int tags = 80;

    // 0 when the search and both lists answered (a click without an answer is no failure); 1 when
    // one of them did not, or without test settings.
    [[nodiscard]] static int run(const QString &query, QTextStream &out);
    [[nodiscard]] static int run(const QString &query, QTextStream &out, const Settings &settings);
};
