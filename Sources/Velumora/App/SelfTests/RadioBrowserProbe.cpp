/*
 * Runs the directory client through server lookup, search, country list, tag list and one click,
 * in that order, printing each result as it comes. Every step starts an asynchronous request and
 * turns the event loop until its callback has run or the wait is over. A failed search or list
 * ends the run with 1, while the lookup and the click are only reported. Names and addresses that
 * come from the directory pass through ProbeText before they are printed.
 */
#include "Velumora/App/SelfTests/RadioBrowserProbe.h"

#include "Platform/UserDefaults.h"
#include "Velumora/App/SelfTests/ProbeSettings.h"
#include "Velumora/App/SelfTests/ProbeText.h"
#include "Velumora/App/SelfTests/ProbeWait.h"
#include "Velumora/System/RadioBrowserNetworkClient.h"
#include "VelumoraCore/Directory/RadioBrowser.h"

#include <QElapsedTimer>

#include <memory>
#include <optional>

namespace {

// Each text is cleaned before joining, so the separators are the only part added afterwards.
QString joined(const QStringList &texts)
{
    QStringList shown;
    for (const QString &text : texts)
        shown << ProbeText::printable(text);
    return shown.join(QStringLiteral(", "));
}

// One kept station: name · country · codec and bit rate · its first three tags.
QString stationLine(const Station &station)
{
    const QString dot = QStringLiteral(" \u00B7 ");
    return QStringLiteral("  ") + ProbeText::printable(station.name) + dot
        + (station.countryCode ? ProbeText::printable(*station.countryCode) : QStringLiteral("\u2014")) + dot
        + (station.codec ? ProbeText::printable(*station.codec) : QStringLiteral("?")) + QLatin1Char(' ')
        + (station.bitrate ? QString::number(*station.bitrate) : QStringLiteral("?")) + dot + joined(station.tags.mid(0, 3));
}

// Returns the exit status along with printing, so a caller can end with this call.
int failed(QTextStream &out, const char *what)
{
    out << "Radio Browser failed: Radio Browser is not responding to the " << what << '\n';
    return 1;
}

// Asks the client and waits for its answer: none when none came in time.
template <typename Value, typename Ask>
std::optional<std::optional<Value>> answer(Ask ask, std::chrono::milliseconds wait)
{
    // Shared: an answer that comes after the wait has nowhere else to go.
    auto answered = std::make_shared<std::optional<std::optional<Value>>>();
    // The callback holds its own share of the result, so it can still write after this function
    // has returned.
    ask([answered](const std::optional<Value> &value) { *answered = value; });
    ProbeWait::until([&answered] { return answered->has_value(); }, QDeadlineTimer(wait));
    // The outer optional is empty when the wait ran out, the inner one when the client answered
    // without a value. Callers that need a value test both.
    return *answered;
}

} // namespace

int RadioBrowserProbe::run(const QString &query, QTextStream &out)
{
    return run(query, out, Settings());
}

int RadioBrowserProbe::run(const QString &query, QTextStream &out, const Settings &settings)
{
    // The overload that prints nothing is used, because the check below reports a missing suite
    // and a missing cache folder with one line.
    const std::unique_ptr<ProbeSettings> suite =
        ProbeSettings::copying(QStringLiteral("velumora.probe-radio-browser"), UserDefaults::suitePath());
    const QString cache = suite ? suite->folder(QStringLiteral("RadioBrowser")) : QString();
    // Also guards the use of the suite further down: without a suite the cache path is empty.
    if (cache.isEmpty()) {
        out << ProbeSettings::cannotOpen << '\n';
        return 1;
    }
    RadioBrowserNetworkClient::Options options = RadioBrowserNetworkClient::withSettings(*suite->defaults());
    // Set after withSettings(), so the test's own folder is the one in force whatever the settings
    // gave.
    options.cacheFolder = cache;
    options.nameserver = settings.nameserver;
    options.onLog = [](const QString &) {}; // the report is what is printed
    RadioBrowserNetworkClient client(options);

    std::optional<QList<QUrl>> servers;
    client.lookUpServers([&servers](const QList<QUrl> &found) { servers = found; });
    // Two seconds more than the client's own discovery limit, so its answer can arrive before the
    // test gives up. No answer counts as an empty list, and the run goes on.
    ProbeWait::until([&servers] { return servers.has_value(); }, QDeadlineTimer(options.discoveryTimeout + std::chrono::seconds(2)));
    QStringList hosts;
    for (const QUrl &server : servers.value_or(QList<QUrl>()))
        hosts << server.authority();
    out << "SRV " << (client.serviceName().isEmpty() ? QStringLiteral("(none)") : ProbeText::printable(client.serviceName()))
        << ": " << (hosts.isEmpty() ? QStringLiteral("none") : joined(hosts)) << '\n';
    // Shows the servers before the search, which may take up to the whole answer wait.
    out.flush();

    RadioBrowser::Query search;
    search.name = query;
    search.limit = pageSize;
    QElapsedTimer clock;
    // Started just before the request; the printed time therefore includes the wait for the
    // answer, and 1530 ms shows as 1.5 s.
    clock.start();
    const auto page = answer<RadioBrowserClient::Page>(
        [&](auto done) { client.search(search, std::move(done)); }, settings.answerWait);
    // An empty page is an answer and passes; only a timeout or a missing page fails.
    if (!page || !*page)
        return failed(out, "search");
    const QList<Station> &stations = (*page)->stations;
    out << QStringLiteral("Search \"%1\": %2 records, %3 playable, %4 s")
               .arg(ProbeText::printable(query))
               .arg((*page)->fetched)
               .arg(stations.size())
               .arg(QString::asprintf("%.1f", double(clock.elapsed()) / 1000))
        << '\n';
    // Lists at most eight of the stations, though the search asks for twenty.
    for (const Station &station : stations.mid(0, listed))
        out << stationLine(station) << '\n';
    out.flush();

    const auto countries = answer<QList<RadioBrowser::Country>>([&](auto done) { client.countries(std::move(done)); }, settings.answerWait);
    if (!countries || !*countries)
        return failed(out, "country list");
    const auto tagList = answer<QList<RadioBrowser::Tag>>([&](auto done) { client.tags(tags, std::move(done)); }, settings.answerWait);
    if (!tagList || !*tagList)
        return failed(out, "tag list");
    // The first five tags in the order the client gave them; nothing is sorted here.
    QStringList top;
    for (const RadioBrowser::Tag &tag : (*tagList)->mid(0, 5))
        top << tag.name;
    out << "Countries: " << (*countries)->size() << ", tags: " << (*tagList)->size() << " (top: " << joined(top) << ")\n";

    // first() needs a list that is not empty. A search without stations skips the click and still
    // succeeds.
    if (!stations.isEmpty()) {
        // Only a UUID in canonical form goes into the address; anything else is not clicked.
        const std::optional<QString> uuid = RadioBrowser::uuid(stations.first());
        if (const std::optional<QString> canonical = uuid ? RadioBrowser::canonicalUuid(*uuid) : std::nullopt) {
            // A timeout and an answer without an address both print "no answer", and neither
            // changes the exit status.
            const auto stream = answer<QUrl>([&](auto done) { client.click(*canonical, std::move(done)); }, settings.answerWait);
            out << "Click " << *canonical << ": "
                << (stream && *stream ? ProbeText::printable((*stream)->toString(QUrl::FullyEncoded)) : QStringLiteral("no answer"))
                << '\n';
        } else {
            out << "No click: the first station has no directory UUID\n";
        }
    }
    out << "Radio Browser OK\n";
    return 0;
}
