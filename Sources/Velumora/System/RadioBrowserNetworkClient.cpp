/*
 * Asks the station directory's servers one after another until an answer decodes. Requests go
 * through get(), which hands out a ticket, answers from a fresh enough cached copy if it may, and
 * otherwise waits for the one server lookup of this object. From there begin(), tryNext() and
 * finished() walk a copy of the host list, and giveUp() falls back on an older cached answer.
 * m_requests tells which tickets are live: one missing from it was cancelled or is settled, and
 * late steps check that before acting. Failing servers move to the end of m_hosts, which later
 * requests copy.
 */
#include "Velumora/System/RadioBrowserNetworkClient.h"

#include "Platform/SrvLookup.h"
#include "Platform/UserDefaults.h"
#include "VelumoraCore/AppIdentity.h"
#include "VelumoraCore/Directory/RadioBrowser.h"
#include "VelumoraCore/Directory/RadioBrowserClickResult.h"
#include "VelumoraCore/Directory/RadioBrowserList.h"
#include "VelumoraCore/Metadata/QueryItems.h"
#include "VelumoraCore/PublicAddress.h"
#include "VelumoraCore/UserAgent.h"

#include <QDir>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>

namespace {

Q_LOGGING_CATEGORY(directoryLog, "velumora.directory")

using namespace std::chrono_literals;

// One day. Within it the country and tag lists come from the cache without a request.
constexpr std::chrono::seconds listAge {86400};

// The server's address with the request's path and items (percent-encoded).
QUrl requestAddress(const QUrl &base, const QString &path, const RadioBrowserCache::Items &items)
{
    // Trailing slashes of the base are cut because the request's path brings its own: a base path
    // "/api/" and "/json/tags" give "/api/json/tags". A query or fragment of the base is dropped.
    QUrl address = base;
    QString basePath = base.path(QUrl::FullyEncoded);
    while (basePath.endsWith(u'/'))
        basePath.chop(1);
    address.setPath(basePath + path, QUrl::TolerantMode);
    address.setQuery(QString());
    address.setFragment(QString());
    // No items: no "?" at all.
    if (items.isEmpty())
        return address;
    return QueryItems::withQuery(address, items);
}

bool isSuccess(int status)
{
    return status >= 200 && status <= 299;
}

} // namespace

RadioBrowserNetworkClient::Options RadioBrowserNetworkClient::standardOptions()
{
    Options options;
    options.fallbackAddresses = {QUrl(QLatin1String(RadioBrowser::fallbackAddress))};
    options.serviceName = QLatin1String(RadioBrowser::serviceName);
    return options;
}

RadioBrowserNetworkClient::Options RadioBrowserNetworkClient::withSettings(const UserDefaults &defaults, Options options)
{
    // Configured addresses replace the given fallback as a whole, in their order and without
    // duplicates. If none of them is acceptable, the given fallback stays.
    if (const std::optional<QStringList> texts = defaults.stringArray(QLatin1String(addressesKey))) {
        QList<QUrl> addresses;
        for (const QString &text : *texts) {
            const QUrl address(text, QUrl::StrictMode);
            if (acceptableAddress(address) && !addresses.contains(address))
                addresses.append(address);
            else
                qCWarning(directoryLog) << "Radio Browser: ignoring a server address that is neither https nor loopback:" << text;
        }
        if (!addresses.isEmpty())
            options.fallbackAddresses = addresses;
    }
    // A blank name is kept on purpose of the setting: discover() then skips the lookup and the
    // fallback addresses are all there is.
    if (const std::optional<QString> name = defaults.string(QLatin1String(serviceKey)))
        options.serviceName = name->trimmed();
    return options;
}

// Empty when the platform names no cache location.
QString RadioBrowserNetworkClient::standardCacheFolder()
{
    const QString caches = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (caches.isEmpty())
        return {};
    return QDir(caches).filePath(QLatin1String(AppIdentity::name) + QStringLiteral("/RadioBrowser"));
}

bool RadioBrowserNetworkClient::acceptableAddress(const QUrl &address)
{
    if (!address.isValid() || address.host().isEmpty() || !address.userInfo().isEmpty())
        return false;
    if (address.scheme() == u"https")
        return true;
    if (address.scheme() != u"http")
        return false;
    // Compared by name, as QHostAddress parses numeric addresses and resolves no names.
    if (address.host() == u"localhost")
        return true;
    const QHostAddress host(address.host());
    return !host.isNull() && host.isLoopback();
}

RadioBrowserNetworkClient::RadioBrowserNetworkClient(Options options, QObject *parent)
    : QObject(parent),
      m_options(std::move(options)),
      m_cache(m_options.cacheFolder.value_or(standardCacheFolder()))
{
    // Filtered here as well, since options need not have come through withSettings(). From here on
    // m_options.fallbackAddresses holds acceptable addresses only, and discovered() relies on
    // that.
    QList<QUrl> fallback;
    for (const QUrl &address : std::as_const(m_options.fallbackAddresses))
        if (acceptableAddress(address))
            fallback.append(address);
    m_options.fallbackAddresses = fallback;
    m_hosts = fallback;
    if (const int removed = m_cache.prune(); removed > 0)
        log(QStringLiteral("Radio Browser: removed %1 old cached replies").arg(removed));
    m_network = new QNetworkAccessManager(this);
    // Every request has its own time-out; no reply is kept beyond the cache of our own.
    m_network->setCookieJar(nullptr);
}

RadioBrowserNetworkClient::~RadioBrowserNetworkClient()
{
    // abort() emits finished() at once. With m_requests already empty, finished() returns early
    // instead of starting a request to the next server from a half-destroyed object; the copy
    // keeps the requests alive through the loop.
    const auto requests = m_requests;
    m_requests.clear();
    for (const auto &request : requests)
        if (request->reply)
            request->reply->abort();
}

QList<QUrl> RadioBrowserNetworkClient::hosts() const
{
    return m_hosts;
}

void RadioBrowserNetworkClient::log(const QString &line) const
{
    if (m_options.onLog)
        m_options.onLog(line);
    else
        qCInfo(directoryLog).noquote() << line;
}

// fetched counts the entries the server sent, so it can exceed the number of stations: records
// that give no station are left out of the page but still counted.
std::optional<RadioBrowserClient::Page> RadioBrowserNetworkClient::decodePage(const QByteArray &body)
{
    auto list = RadioBrowser::decodeList<RadioBrowser::Record>(body);
    if (!list)
        return std::nullopt;
    Page page;
    page.fetched = list->received;
    for (const RadioBrowser::Record &record : std::as_const(list->records))
        if (std::optional<Station> station = RadioBrowser::station(record))
            page.stations.append(std::move(*station));
    return page;
}

template <typename Value>
RadioBrowserClient::Ticket RadioBrowserNetworkClient::getDecoded(QString path, RadioBrowserCache::Items items,
                                                                 std::optional<std::chrono::seconds> maxAge,
                                                                 std::function<std::optional<Value>(const QByteArray &)> decode,
                                                                 Done<Value> done)
{
    // Splits a typed callback into the two untyped ones get() takes. When decode fails, done is
    // not called and false sends the request on to another server; done then hears from a later
    // success or, with none, from the failure callback. A cancelled request reaches neither.
    return get(std::move(path), std::move(items), maxAge, true,
               [decode = std::move(decode), done](const QByteArray &body) {
                   std::optional<Value> value = decode(body);
                   if (!value)
                       return false;
                   if (done)
                       done(std::move(value));
                   return true;
               },
               [done] {
                   if (done)
                       done(std::nullopt);
               });
}

namespace {

template <typename Record>
std::optional<QList<Record>> decodedRecords(const QByteArray &body)
{
    // Three entries received and none decoded give none, so another server is asked; zero entries
    // received give an empty list, which is a valid answer.
    auto list = RadioBrowser::decodeList<Record>(body);
    // A list whose every entry failed to decode is a broken answer, not an empty list: it is
    // neither kept nor believed for a day.
    if (!list || (list->received > 0 && list->records.isEmpty()))
        return std::nullopt;
    return std::move(list->records);
}

} // namespace

// No maximum age, so each search goes to the servers first. Its answer is still stored, and
// giveUp() reads it when no server can be used.
RadioBrowserClient::Ticket RadioBrowserNetworkClient::search(const RadioBrowser::Query &query, Done<Page> done)
{
    return getDecoded<Page>(QLatin1String(RadioBrowser::Query::path), query.items(), std::nullopt, &decodePage,
                            std::move(done));
}

RadioBrowserClient::Ticket RadioBrowserNetworkClient::countries(Done<QList<RadioBrowser::Country>> done)
{
    return getDecoded<QList<RadioBrowser::Country>>(QStringLiteral("/json/countries"),
                                                    {{QStringLiteral("hidebroken"), QStringLiteral("true")}}, listAge,
                                                    &decodedRecords<RadioBrowser::Country>, std::move(done));
}

RadioBrowserClient::Ticket RadioBrowserNetworkClient::tags(int limit, Done<QList<RadioBrowser::Tag>> done)
{
    RadioBrowserCache::Items items {{QStringLiteral("order"), QStringLiteral("stationcount")},
                                    {QStringLiteral("reverse"), QStringLiteral("true")},
                                    {QStringLiteral("hidebroken"), QStringLiteral("true")},
                                    {QStringLiteral("limit"), QString::number(limit)}};
    return getDecoded<QList<RadioBrowser::Tag>>(QStringLiteral("/json/tags"), std::move(items), listAge,
                                                &decodedRecords<RadioBrowser::Tag>, std::move(done));
}

void RadioBrowserNetworkClient::click(const QString &uuid, std::function<void(const std::optional<QUrl> &stream)> done)
{
    // Anything but a canonical UUID could change what the address asks for.
    const std::optional<QString> canonical = RadioBrowser::canonicalUuid(uuid);
    // The one case where done is called inside the call itself; otherwise the answer comes later.
    if (!canonical) {
        if (done)
            done(std::nullopt);
        return;
    }
    // Requested uncached, so a repeated click reaches a server again and an old stream address is
    // not handed out. A body that cannot be read moves on to the next server, while a readable
    // reply without a result ends the request with none.
    const QString path = QStringLiteral("/json/url/") + QString::fromLatin1(QUrl::toPercentEncoding(*canonical));
    get(path, {}, std::nullopt, false,
        [done](const QByteArray &body) {
            auto result = RadioBrowser::ClickResult::fromReply(body);
            if (!result)
                return false;
            std::optional<QUrl> stream;
            // Never a local file or another scheme, whatever the reply says.
            if (*result)
                stream = RadioBrowser::webURL((*result)->url);
            if (done)
                done(stream);
            return true;
        },
        [done] {
            if (done)
                done(std::nullopt);
        });
}

void RadioBrowserNetworkClient::cancel(Ticket ticket)
{
    // Taken out before abort(), whose finished() signal arrives during the call: finished() then
    // finds no ticket and neither tries another server nor calls back. The caller's done is not
    // called after a cancel.
    const std::shared_ptr<Request> request = m_requests.take(ticket);
    if (!request)
        return;
    m_waiting.removeAll(request);
    if (request->reply)
        request->reply->abort();
}

RadioBrowserClient::Ticket RadioBrowserNetworkClient::get(QString path, RadioBrowserCache::Items items,
                                                          std::optional<std::chrono::seconds> maxAge, bool cached, Decode decode,
                                                          std::function<void()> fail)
{
    auto request = std::make_shared<Request>();
    request->ticket = ++m_lastTicket;
    request->path = std::move(path);
    request->items = std::move(items);
    request->maxAge = maxAge;
    request->cached = cached;
    request->decode = std::move(decode);
    request->fail = std::move(fail);
    m_requests.insert(request->ticket, request);
    // Answers come later, never inside the call, so the caller holds its ticket first.
    QTimer::singleShot(0, this, [this, request] {
        // The caller may have cancelled between get() and this turn of the event loop.
        if (!m_requests.contains(request->ticket))
            return;
        const QString key = RadioBrowserCache::key(request->path, request->items);
        // Without a maximum age the cache is skipped here and left to giveUp().
        if (request->cached && request->maxAge && request->maxAge->count() > 0)
            if (const std::optional<QByteArray> body = m_cache.read(key, request->maxAge)) {
                // The ticket is retired before decode runs, because decode calls the caller's
                // done, which may itself cancel or start requests. If the cached body does not
                // decode, done was not called, so the ticket goes back in and the request carries
                // on to the servers.
                finish(request);
                if (request->decode(*body))
                    return;
                m_requests.insert(request->ticket, request);
            }
        // Parked until discovered() begins it. discover() does nothing when a lookup is already
        // running, so any number of requests share one.
        if (m_discovery != Discovery::done) {
            m_waiting.append(request);
            discover();
            return;
        }
        begin(request);
    });
    return request->ticket;
}

void RadioBrowserNetworkClient::begin(const std::shared_ptr<Request> &request)
{
    // A copy, so that demote() calls made for other requests cannot shift the list under this
    // request's index and make it skip or repeat a server.
    request->hosts = m_hosts;
    request->next = 0;
    tryNext(request);
}

void RadioBrowserNetworkClient::tryNext(const std::shared_ptr<Request> &request)
{
    if (!m_requests.contains(request->ticket))
        return;
    // Every host of the copy was tried, or there was none to begin with.
    if (request->next >= request->hosts.size()) {
        giveUp(request);
        return;
    }
    // next moves on before the request is sent, so while a reply is pending its server is
    // hosts[next - 1]; finished() relies on that.
    const QUrl host = request->hosts[request->next++];
    const QUrl address = requestAddress(host, request->path, request->items);
    if (!address.isValid()) {
        tryNext(request);
        return;
    }
    QNetworkRequest network(address);
    network.setHeader(QNetworkRequest::UserAgentHeader, UserAgent::standard());
    network.setRawHeader("Accept", "application/json");
    // This limit concerns a stalled transfer. A server that keeps sending a few bytes would not
    // trip it, so the deadline timer below bounds the whole exchange.
    network.setTransferTimeout(int(m_options.requestTimeout.count()));
    network.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    network.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // A redirect goes only where a server address may be.
    network.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    QNetworkReply *reply = m_network->get(network);
    request->reply = reply;
    request->body = BoundedReply::collect(reply, replyLimit);
    // Under the user-verified policy a redirect is followed once redirectAllowed() is emitted. A
    // refused target aborts the reply, and finished() then carries on with the next server.
    connect(reply, &QNetworkReply::redirected, reply, [this, reply](const QUrl &target) {
        if (acceptableAddress(target)) {
            Q_EMIT reply->redirectAllowed();
            return;
        }
        log(QStringLiteral("Radio Browser: refused a redirect to %1").arg(PublicAddress::text(target)));
        reply->abort();
    });
    // Owned by the reply, so it goes away with it and cannot fire for a reply already deleted.
    auto *deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, reply, [this, reply] {
        log(QStringLiteral("Radio Browser: %1 gave no whole answer in time").arg(PublicAddress::text(reply->url())));
        reply->abort();
    });
    deadline->start(m_options.requestDeadline);
    connect(reply, &QNetworkReply::finished, this, [this, request, reply] { finished(request, reply); });
}

void RadioBrowserNetworkClient::finished(const std::shared_ptr<Request> &request, QNetworkReply *reply)
{
    // Deleted later because this runs inside the reply's own signal.
    reply->deleteLater();
    if (request->reply == reply)
        request->reply = nullptr;
    // Reached after cancel() or from the destructor, where the abort brought us here.
    if (!m_requests.contains(request->ticket))
        return;
    const QUrl host = request->hosts[request->next - 1];
    const std::optional<QByteArray> taken = BoundedReply::take(*reply, *request->body);
    if (!taken) {
        // Never decoded: no directory answer is that large.
        log(QStringLiteral("Radio Browser: %1 answered with more than %2 bytes").arg(PublicAddress::text(host)).arg(replyLimit));
        demote(host);
        tryNext(request);
        return;
    }
    // Looked at before error(), since Qt reports a status such as 404 as an error too, and the
    // check below would demote a server that is up.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && !isSuccess(status.toInt())) {
        // A server that answers, only not with a list: it keeps its place.
        tryNext(request);
        return;
    }
    // No status means no HTTP answer came at all; an error beside a good status means the transfer
    // broke off. Both count against the server.
    if (reply->error() != QNetworkReply::NoError || !status.isValid()) {
        demote(host);
        tryNext(request);
        return;
    }
    const QByteArray &body = *taken;
    const QString key = RadioBrowserCache::key(request->path, request->items);
    // As in get(), the ticket is retired before decode can call the caller's done, and put back
    // below if the body proves unreadable. The body is stored only once it has decoded, so a
    // broken answer does not replace a good cached one.
    finish(request);
    if (request->decode(body)) {
        if (request->cached)
            m_cache.store(key, body);
        return;
    }
    m_requests.insert(request->ticket, request);
    demote(host);
    tryNext(request);
}

// The last resort once the servers are used up. The cache is read without a maximum age, so a list
// older than a day is preferred to a failure; fail runs only if there is no copy or it does not
// decode.
void RadioBrowserNetworkClient::giveUp(const std::shared_ptr<Request> &request)
{
    finish(request);
    if (request->cached) {
        const QString key = RadioBrowserCache::key(request->path, request->items);
        if (const std::optional<QByteArray> body = m_cache.read(key, std::nullopt))
            if (request->decode(*body))
                return;
    }
    request->fail();
}

// Removes the ticket only. The request itself lives on through the caller's shared pointer, which
// is why it can be put back.
void RadioBrowserNetworkClient::finish(const std::shared_ptr<Request> &request)
{
    m_requests.remove(request->ticket);
}

// With hosts a, b, c, demoting a gives b, c, a. Requests already under way keep their own copy;
// the next begin() sees the new order. No server is dropped for good.
void RadioBrowserNetworkClient::demote(const QUrl &host)
{
    m_hosts.removeAll(host);
    m_hosts.append(host);
}

void RadioBrowserNetworkClient::discover()
{
    // The lookup runs once per object: a second call while it is running, or after it is done,
    // changes nothing.
    if (m_discovery != Discovery::notStarted)
        return;
    if (m_options.serviceName.isEmpty()) {
        discovered({});
        return;
    }
    m_discovery = Discovery::running;
    m_lookup = new SrvLookup(m_options.serviceName, m_options.nameserver, m_options.nameserverPort, this);
    // Owned by the lookup, so it disappears together with it.
    auto *deadline = new QTimer(m_lookup);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, m_lookup, &SrvLookup::abort);
    connect(m_lookup, &SrvLookup::finished, this, [this](QList<SrvLookup::Record> records) {
        // By priority, the first of a host kept; the order within is the draw below.
        std::stable_sort(records.begin(), records.end(),
                         [](const SrvLookup::Record &a, const SrvLookup::Record &b) { return a.priority < b.priority; });
        QList<QUrl> servers;
        for (const SrvLookup::Record &record : std::as_const(records)) {
            // DNS names may end in the root dot: "a.example." becomes "a.example". A target of
            // only "." ends up empty and is skipped.
            QString target = record.target;
            while (target.endsWith(u'.'))
                target.chop(1);
            if (target.isEmpty())
                continue;
            QUrl server;
            server.setScheme(QStringLiteral("https"));
            server.setHost(target);
            // The default port is left out because QUrl treats an address with ":443" and one
            // without as different, and the duplicate check below would miss the pair.
            if (record.port != 443)
                server.setPort(record.port);
            if (server.isValid() && !servers.contains(server))
                servers.append(server);
        }
        // Deleted later, as this runs inside its signal, and cleared before discovered() starts
        // the waiting requests and callbacks.
        m_lookup->deleteLater();
        m_lookup = nullptr;
        discovered(servers);
    });
    deadline->start(m_options.discoveryTimeout);
    m_lookup->lookup();
}

void RadioBrowserNetworkClient::lookUpServers(std::function<void(const QList<QUrl> &servers)> done)
{
    // Kept in a list, so callers that ask while a lookup is running are told together at its end.
    // The answer comes after this call has returned, even when the servers are already known.
    m_onDiscovered.append(std::move(done));
    QTimer::singleShot(0, this, [this] {
        if (m_discovery == Discovery::done)
            tellDiscovered();
        else
            discover();
    });
}

void RadioBrowserNetworkClient::tellDiscovered()
{
    // The list is emptied before the calls, so each callback is told once, and one that calls
    // lookUpServers() again adds to a fresh list instead of the one being walked.
    const auto told = std::exchange(m_onDiscovered, {});
    for (const auto &done : told)
        if (done)
            done(m_discovered);
}

void RadioBrowserNetworkClient::discovered(const QList<QUrl> &servers)
{
    // The loop swaps each place i with one drawn from 0 to i: with four servers, place 3 with one
    // of 0 to 3, then place 2 with one of 0 to 2, then place 1 with 0 or 1.
    QList<QUrl> shuffled = servers;
    // A uniform draw spreads the process's requests over the directory's servers.
    for (qsizetype i = shuffled.size() - 1; i > 0; --i)
        shuffled.swapItemsAt(i, qsizetype(QRandomGenerator::global()->bounded(quint64(i + 1))));
    // Holds the looked-up servers without the fallback, so callers of lookUpServers() get an empty
    // list when none were found.
    m_discovered = shuffled;
    // Fallback addresses come after the found servers and are not repeated: found b, a and
    // fallback a, f give b, a, f.
    QList<QUrl> hosts = shuffled;
    for (const QUrl &address : std::as_const(m_options.fallbackAddresses))
        if (!hosts.contains(address))
            hosts.append(address);
    m_hosts = hosts;
    // Set before the waiting requests begin, so that requests made from their callbacks go
    // straight to the new hosts.
    m_discovery = Discovery::done;
    // cancel() can no longer reach a request once it has left m_waiting, and with no hosts begin()
    // calls back at once, which may cancel another one here. Hence the ticket check in the loop.
    const auto waiting = std::exchange(m_waiting, {});
    for (const auto &request : waiting)
        if (m_requests.contains(request->ticket))
            begin(request);
    tellDiscovered();
}
