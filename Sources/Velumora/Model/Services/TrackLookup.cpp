/*
 * Answers track lookups from a table in memory and asks the search service when the table has no
 * usable entry. lookUp() passes the work to the queue; there lookup() answers from m_entries or
 * reserves a request slot, send() makes the request, and store() keeps a decoded answer and
 * schedules a delayed save. The table, the network manager, the slot time and the save counter are
 * used on that queue alone, so they need no lock. start() has to be the queue's first work,
 * because it makes the manager and loads the table.
 */
#include "Velumora/Model/Services/TrackLookup.h"

#include "Platform/BoundedReply.h"
#include "Platform/SerialQueue.h"
#include "Platform/UserDefaults.h"
#include "Velumora/Model/Services/ServiceClock.h"
#include "Velumora/Model/Services/ServiceReply.h"
#include "VelumoraCore/AppIdentity.h"
#include "VelumoraCore/JsonObjectReader.h"
#include "VelumoraCore/Metadata/ITunesSearch.h"
#include "VelumoraCore/Metadata/JsonDate.h"
#include "VelumoraCore/TextFolding.h"
#include "VelumoraCore/UserAgent.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

namespace {

using std::chrono::milliseconds;

// The table's value for one track. The time ages a miss and decides which entries store() drops
// first.
struct Entry {
    std::optional<TrackDetails> details; // none: the service answered without a matching song
    QDateTime checked;
};

// All or nothing: one entry that does not read empties the table.
std::optional<QHash<QString, Entry>> readTable(const QByteArray &data)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    QHash<QString, Entry> table;
    const QJsonObject object = document.object();
    for (auto member = object.constBegin(); member != object.constEnd(); ++member) {
        JsonObjectReader reader(member.value());
        Entry entry;
        if (const std::optional<QJsonObject> details = reader.objectMember("details", false)) {
            Expected<TrackDetails, JsonError> read = TrackDetails::fromJson(*details);
            if (!read)
                return std::nullopt;
            entry.details = *read;
        }
        const std::optional<QDateTime> checked = JsonDate::read(reader.member("checked"), JsonDate::Form::referenceSeconds);
        if (!reader.ok() || !checked)
            return std::nullopt;
        entry.checked = *checked;
        table.insert(member.key(), entry);
    }
    return table;
}

QByteArray writeTable(const QHash<QString, Entry> &table)
{
    QJsonObject object;
    for (auto entry = table.cbegin(); entry != table.cend(); ++entry) {
        QJsonObject json{{QLatin1String("checked"), JsonDate::write(entry->checked, JsonDate::Form::referenceSeconds)}};
        // A miss is written without this member, and readTable() turns that back into an entry
        // without details.
        if (entry->details)
            json.insert(QLatin1String("details"), entry->details->toJson());
        object.insert(entry.key(), json);
    }
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

bool isLoopback(const QUrl &url)
{
    const QString host = url.host();
    return host == QLatin1String("localhost") || QHostAddress(host).isLoopback();
}

QString storeCountry()
{
    const QLocale::Territory territory = QLocale::system().territory();
    if (territory == QLocale::AnyTerritory)
        return QStringLiteral("US");
    const QString code = QLocale::territoryToCode(territory);
    return code.isEmpty() ? QStringLiteral("US") : code;
}

} // namespace

class TrackLookup::Private {
public:
    explicit Private(Options options);

    void start();
    void lookup(const TrackInfo &track, const std::function<void(Answer)> &answer);

    SerialQueue queue;

private:
    void send(const QUrl &url, const QString &key, const TrackInfo &track, const std::function<void(Answer)> &answer);
    void store(const QString &key, std::optional<TrackDetails> details);
    void scheduleSave();
    void save();

    // The constructor's initializers for m_clock and m_endpoint read these options, so this member
    // must stay declared before both.
    const Options m_options;
    ServiceClock &m_clock;
    const QUrl m_endpoint;

    // The queue's thread only:
    QNetworkAccessManager *m_manager = nullptr;
    QHash<QString, Entry> m_entries;
    std::optional<milliseconds> m_lastRequest; // on the monotonic clock; none before the first
    quint64 m_saveGeneration = 0; // a pending save writes only while it is the latest
};

// A custom endpoint is taken when it is https or its host is loopback. Anything else, such as
// plain http to another host, gives way to the standard endpoint without an error.
TrackLookup::Private::Private(Options options)
    : queue(AppIdentity::qualified(".tracklookup")), m_options(std::move(options)),
      m_clock(m_options.clock ? *m_options.clock : ServiceClock::system()),
      m_endpoint(!m_options.endpoint.isEmpty() && (m_options.endpoint.scheme() == QLatin1String("https") || isLoopback(m_options.endpoint))
                     ? m_options.endpoint
                     : QUrl(QLatin1String(ITunesSearch::endpoint)))
{
}

void TrackLookup::Private::start()
{
    // Made here and not in the constructor, because a network manager must be used on the thread
    // it was made on.
    m_manager = new QNetworkAccessManager(queue.context());
    m_manager->setCache(nullptr);
    m_manager->setCookieJar(nullptr);
    if (m_options.file.isEmpty())
        return;
    QDir().mkpath(QFileInfo(m_options.file).absolutePath());
    QFile file(m_options.file);
    if (!file.open(QIODevice::ReadOnly))
        return;
    // A cache is cheap to lose: a file that does not read starts an empty table, which the next
    // save writes over it.
    if (std::optional<QHash<QString, Entry>> table = readTable(file.readAll()))
        m_entries = std::move(*table);
}

void TrackLookup::Private::lookup(const TrackInfo &track, const std::function<void(Answer)> &answer)
{
    const QString key = lookupKey(track);
    if (const auto found = m_entries.constFind(key); found != m_entries.constEnd()) {
        // Details once found are used whatever their age; only a miss expires.
        if (found->details) {
            answer(Answer{found->details, false});
            return;
        }
        // A stored time in the future (the clock was set back) counts as expired.
        const qint64 age = found->checked.secsTo(m_clock.now());
        // A miss 604799 seconds old is still answered as none; at 604800 it falls through to a new
        // request, whose answer replaces the entry.
        if (age >= 0 && age < missLifetime.count()) {
            answer(Answer{});
            return;
        }
    }
    const QString country = m_options.country.isEmpty() ? storeCountry() : m_options.country;
    const std::optional<QUrl> url = ITunesSearch::url(track, country, m_endpoint);
    if (!url) {
        // Without a request to make, the answer is none but not failed. No slot is taken and
        // nothing is stored.
        answer(Answer{});
        return;
    }
    // The slot is taken before the wait, so each later caller measures from it.
    const milliseconds now = m_clock.monotonic();
    // With a spacing of 3500 ms, a last slot at 10000 and the time now 11000, the delay is 2500
    // and the slot moves to 13500. A caller at 12000 then gets 3500 - (12000 - 13500) = 5000 and
    // the slot 17000, so waiting requests line up 3500 ms apart.
    const milliseconds delay = m_lastRequest ? m_options.spacing - (now - *m_lastRequest) : milliseconds(0);
    m_lastRequest = delay > milliseconds(0) ? now + delay : now;
    if (delay <= milliseconds(0)) {
        send(*url, key, track, answer);
        return;
    }
    // The timer fires after this call has returned, so everything send() needs is captured by
    // value.
    m_clock.after(delay, queue.context(), [this, url = *url, key, track, answer] { send(url, key, track, answer); });
}

void TrackLookup::Private::send(const QUrl &url, const QString &key, const TrackInfo &track,
                                const std::function<void(Answer)> &answer)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setRawHeader("User-Agent", UserAgent::standard().toUtf8());
    request.setTransferTimeout(int(m_options.timeout.count()));
    QNetworkReply *reply = m_manager->get(request);
    const std::shared_ptr<BoundedReply::Body> body = BoundedReply::collect(reply, answerLimit);
    // The queue's context as receiver brings the handler back to the queue's thread, where store()
    // may change the table. The captured body lives until the reply has finished.
    QObject::connect(reply, &QNetworkReply::finished, queue.context(), [this, reply, body, key, track, answer] {
        reply->deleteLater();
        const std::optional<QByteArray> bytes = BoundedReply::take(*reply, *body);
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // A failure leaves the table alone but keeps its slot: the next lookup of the track sends
        // a new request, still spaced from this one.
        if (!bytes || reply->error() != QNetworkReply::NoError || !status.isValid() || status.toInt() != 200) {
            answer(Answer{std::nullopt, true});
            return;
        }
        // An answer that does not decode is a failed request, not a miss: nothing is stored.
        Expected<std::optional<TrackDetails>, JsonError> found = ITunesSearch::match(*bytes, track);
        if (!found) {
            answer(Answer{std::nullopt, true});
            return;
        }
        // An answer without a match is stored too; it becomes the miss that lookup() ages.
        store(key, *found);
        answer(Answer{*found, false});
    });
}

void TrackLookup::Private::store(const QString &key, std::optional<TrackDetails> details)
{
    // An entry already there under this key is replaced, so asking again after a miss expired
    // renews its time without growing the table.
    m_entries.insert(key, Entry{std::move(details), m_clock.now()});
    if (m_entries.size() > capacity) {
        // Answers from the table do not renew the time, so the entries answered longest ago go
        // first, not the least used.
        QList<std::pair<QDateTime, QString>> byAge;
        byAge.reserve(m_entries.size());
        for (auto entry = m_entries.cbegin(); entry != m_entries.cend(); ++entry)
            byAge.append({entry->checked, entry.key()});
        std::stable_sort(byAge.begin(), byAge.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        // The excess is computed once, before the loop, because the table shrinks while it runs;
        // 5001 entries give an excess of 1.
        for (qsizetype i = 0, excess = m_entries.size() - capacity; i < excess; ++i)
            m_entries.remove(byAge[i].second);
    }
    scheduleSave();
}

void TrackLookup::Private::scheduleSave()
{
    if (m_options.file.isEmpty())
        return;
    // Each store outdates the saves still pending. Stores at 0, 1 and 1.5 seconds get the
    // generations 1, 2 and 3; the timers at 2 and 3 seconds find 3 and do nothing, and the one at
    // 3.5 writes the table once.
    const quint64 generation = ++m_saveGeneration;
    m_clock.after(saveDelay, queue.context(), [this, generation] {
        if (generation == m_saveGeneration)
            save();
    });
}

void TrackLookup::Private::save()
{
    QDir().mkpath(QFileInfo(m_options.file).absolutePath());
    // QSaveFile replaces the old file only on commit, so an interrupted write leaves the earlier
    // table readable.
    QSaveFile file(m_options.file);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(writeTable(m_entries));
    (void)file.commit(); // a failed write leaves the cache in memory only
}

TrackLookup &TrackLookup::shared()
{
    static TrackLookup lookup{Options{}};
    // Its queue ends with the application object: at exit, once that is gone, the queue's thread
    // never takes the stop and the process hangs. Later requests are dropped.
    static const bool endsWithTheApplication = [] {
        // Being the initializer of a static, this registers the routine once however often
        // shared() is called.
        qAddPostRoutine([] { lookup.d->queue.stop(); });
        return true;
    }();
    (void)endsWithTheApplication;
    return lookup;
}

TrackLookup::TrackLookup(Options options) : d(std::make_shared<Private>(std::move(options)))
{
    d->queue.async([d = d.get()] { d->start(); });
}

TrackLookup::~TrackLookup()
{
    // Queued work holds a plain pointer to Private, so the queue is stopped before d is released.
    d->queue.stop();
}

void TrackLookup::details(const TrackInfo &track, QObject *receiver, Completion completion)
{
    // Drops the failed flag: this caller cannot tell a failed request from a track without a
    // match.
    lookUp(track, receiver, [completion = std::move(completion)](Answer answer) { completion(std::move(answer.details)); });
}

void TrackLookup::lookUp(const TrackInfo &track, QObject *receiver, AnswerCompletion completion)
{
    // The reply is made before the work is queued, because it has to be made on the caller's
    // thread.
    std::function<void(Answer)> answer = ServiceReply::to<Answer>(receiver, std::move(completion));
    d->queue.async([d = d.get(), track, answer] { d->lookup(track, answer); });
}

TrackLookup::Options TrackLookup::withSettings(const UserDefaults &defaults, Options options)
{
    // An endpoint that is neither https nor loopback is refused where the lookup is made.
    if (const std::optional<QString> text = defaults.string(QLatin1String(endpointKey)))
        options.endpoint = QUrl(text->trimmed(), QUrl::StrictMode);
    return options;
}

QString TrackLookup::lookupKey(const TrackInfo &track)
{
    // Tracks whose display texts fold alike share one entry.
    return TextFolding::fold(track.display());
}

QString TrackLookup::defaultFile()
{
    // Empty when the system names no cache location; a folder in the temporary directory then
    // takes its place.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (folder.isEmpty())
        folder = QDir::temp().filePath(QLatin1String(AppIdentity::identifier));
    return QDir(folder).filePath(QStringLiteral("Tracks.json"));
}
