#pragma once

// The program's client of the public Radio Browser directory. It finds the directory's API
// servers once per process (DNS SRV), sends each request over HTTPS to one server after another
// until one answers with JSON, keeps the replies on disk (the country and tag lists answer from
// there for a day; any stored reply answers when no server does), and reports plays of directory
// stations. Everything runs on the main thread; nothing blocks it.

#include "Platform/BoundedReply.h"
#include "Velumora/Model/Ports/RadioBrowserClient.h"
#include "VelumoraCore/Directory/RadioBrowserCache.h"

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class SrvLookup;
class UserDefaults;

class RadioBrowserNetworkClient final : public QObject, public RadioBrowserClient {
    Q_OBJECT

public:
    struct Options {
        // Tried after every discovered server, in order: base addresses, https (or plain http to
        // a loopback host).
        QList<QUrl> fallbackAddresses {};
        // The DNS name whose SRV records list the API servers; empty: no discovery.
        QString serviceName {};
        // The DNS server asked instead of the system's, and its port (tests).
        QHostAddress nameserver {};
        quint16 nameserverPort = 53;
        // Where replies are kept; none: the standard folder; an empty text: nowhere.
        std::optional<QString> cacheFolder {};
        // Without a byte for this long a request fails; and so does one whose whole answer has
        // not come within the deadline (a server that trickles).
        std::chrono::milliseconds requestTimeout {12000};
        std::chrono::milliseconds requestDeadline {20000};
        std::chrono::milliseconds discoveryTimeout {3000};
        // English lines for the event log; the program's log category when unset.
        std::function<void(const QString &)> onLog {};
    };

    static constexpr char addressesKey[] = "radioBrowserAddresses";
    static constexpr char serviceKey[] = "radioBrowserService";
    // A reply larger than this is no directory reply.
    static constexpr qint64 replyLimit = 16LL * 1024 * 1024;

    // The directory's own fallback host and service name.
    [[nodiscard]] static Options standardOptions();
    // The standard options with the base addresses ("radioBrowserAddresses", a list of texts)
    // and the service name ("radioBrowserService") taken from the settings when they hold any
    // acceptable value.
    [[nodiscard]] static Options withSettings(const UserDefaults &defaults, Options options = standardOptions());
    // $XDG_CACHE_HOME/Velumora/RadioBrowser.
    [[nodiscard]] static QString standardCacheFolder();
    // https with a host, or plain http to a loopback host.
    [[nodiscard]] static bool acceptableAddress(const QUrl &address);

    // A search reply as its page: the records that decode made stations, the unplayable left
    // out, every record counted; none when the reply is not a list.
    [[nodiscard]] static std::optional<Page> decodePage(const QByteArray &body);

    // Prunes the cache folder; sends nothing yet.
    explicit RadioBrowserNetworkClient(Options options = standardOptions(), QObject *parent = nullptr);
    ~RadioBrowserNetworkClient() override;

    Ticket search(const RadioBrowser::Query &query, Done<Page> done) override;
    Ticket countries(Done<QList<RadioBrowser::Country>> done) override;
    Ticket tags(int limit, Done<QList<RadioBrowser::Tag>> done) override;
    void cancel(Ticket ticket) override;
    // Only a UUID in canonical form is sent, percent-encoded; any other gets none at once. The
    // stream handed back is an http or https address with a host, else none.
    void click(const QString &uuid, std::function<void(const std::optional<QUrl> &stream)> done) override;

    // Finds the servers through their SRV records (once per client; requests made meanwhile
    // wait for it) and hands them to done on the main thread, never inside the call: the
    // discovered servers only, without the fallback ones; none when there is no service name, no
    // record, or no answer within the discovery time-out.
    void lookUpServers(std::function<void(const QList<QUrl> &servers)> done);
    [[nodiscard]] QString serviceName() const { return m_options.serviceName; }

    // The hosts a request tries now, in order (the discovered servers, then the fallback ones).
    [[nodiscard]] QList<QUrl> hosts() const;
    [[nodiscard]] bool hasDiscovered() const { return m_discovery == Discovery::done; }
    [[nodiscard]] const RadioBrowserCache &cache() const { return m_cache; }

private:
    // Takes a reply body; true when it decoded (and was handed on).
    using Decode = std::function<bool(const QByteArray &body)>;
    struct Request {
        Ticket ticket = 0;
        QString path;
        RadioBrowserCache::Items items;
        std::optional<std::chrono::seconds> maxAge; // a fresh stored reply answers
        bool cached = false;
        Decode decode;
        std::function<void()> fail;
        QList<QUrl> hosts;
        qsizetype next = 0;
        QPointer<QNetworkReply> reply;
        std::shared_ptr<BoundedReply::Body> body; // of the current reply, as it arrives
    };
    enum class Discovery { notStarted, running, done };

    Ticket get(QString path, RadioBrowserCache::Items items, std::optional<std::chrono::seconds> maxAge, bool cached,
               Decode decode, std::function<void()> fail);
    // A cached request whose reply decodes to a value handed to done; none when every host failed.
    template <typename Value>
    Ticket getDecoded(QString path, RadioBrowserCache::Items items, std::optional<std::chrono::seconds> maxAge,
                      std::function<std::optional<Value>(const QByteArray &)> decode, Done<Value> done);
    void begin(const std::shared_ptr<Request> &request);
    void tryNext(const std::shared_ptr<Request> &request);
    void finished(const std::shared_ptr<Request> &request, QNetworkReply *reply);
    void giveUp(const std::shared_ptr<Request> &request);
    void finish(const std::shared_ptr<Request> &request);
    void demote(const QUrl &host);

    void discover();
    void discovered(const QList<QUrl> &servers);
    void tellDiscovered();
    void log(const QString &line) const;

    Options m_options;
    RadioBrowserCache m_cache;
    QNetworkAccessManager *m_network = nullptr;
    SrvLookup *m_lookup = nullptr;

    Discovery m_discovery = Discovery::notStarted;
    // The hosts in the order requests try them; a host that failed goes to the end.
    QList<QUrl> m_hosts;
    // Requests that wait for the discovery (it ends within its time-out).
    QList<std::shared_ptr<Request>> m_waiting;
    QList<QUrl> m_discovered;
    QList<std::function<void(const QList<QUrl> &)>> m_onDiscovered;
    QHash<Ticket, std::shared_ptr<Request>> m_requests;
    Ticket m_lastTicket = 0;
};
