#include "VelumoraCore/WidgetSnapshot.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <array>
#include <utility>

namespace {

using State = WidgetSnapshot::State;
using Item = WidgetSnapshot::Item;

constexpr std::array<std::pair<State, const char *>, 5> stateNames{{
    {State::stopped, "stopped"},
    {State::connecting, "connecting"},
    {State::playing, "playing"},
    {State::paused, "paused"},
    {State::failed, "failed"},
}};

// Reads members the way both sides agree: missing or null is absent, a wrong type fails the whole
// record.
class Members {
public:
    explicit Members(const QJsonObject &object) : m_object(object) {}

    [[nodiscard]] bool ok() const { return m_ok; }

    // Turns null into undefined, so callers have a single case for absent. It leaves the flag
    // alone: whoever reads a raw value must check its type.
    QJsonValue value(const char *key) const
    {
        const QJsonValue value = m_object.value(QLatin1String(key));
        return value.isNull() ? QJsonValue(QJsonValue::Undefined) : value;
    }

    bool requiredBool(const char *key)
    {
        const QJsonValue v = value(key);
        if (!v.isBool())
            m_ok = false;
        // A wrong type reads as false here, so the result means something only while ok() holds.
        return v.toBool();
    }

    // Only the type is checked: an empty string passes.
    QString requiredString(const char *key)
    {
        const QJsonValue v = value(key);
        if (!v.isString())
            m_ok = false;
        return v.toString();
    }

    std::optional<QString> optionalString(const char *key)
    {
        const QJsonValue v = value(key);
        // Absence is a normal result and does not clear the flag; only a present value of another
        // type does.
        if (v.isUndefined())
            return std::nullopt;
        if (!v.isString()) {
            m_ok = false;
            return std::nullopt;
        }
        return v.toString();
    }

private:
    // Held by value, because callers pass a temporary object that does not outlive the
    // construction.
    QJsonObject m_object;
    // Never set back to true, so a good member read later cannot hide an earlier failure.
    bool m_ok = true;
};

QJsonObject itemObject(const Item &item)
{
    QJsonObject object{{QStringLiteral("id"), item.id}, {QStringLiteral("name"), item.name}};
    if (item.artwork)
        object.insert(QStringLiteral("artwork"), *item.artwork);
    return object;
}

std::optional<Item> decodedItem(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    Members members(value.toObject());
    // All three reads come before the flag is asked, since each of them may clear it.
    Item item{members.requiredString("id"), members.requiredString("name"), members.optionalString("artwork")};
    if (!members.ok())
        return std::nullopt;
    return item;
}

// QJsonObject keeps its keys sorted, and compact output has no blanks: the order and form both
// sides expect.
QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

QString WidgetSnapshot::stateName(State state)
{
    for (const auto &[candidate, name] : stateNames)
        if (candidate == state)
            return QLatin1String(name);
    return {};
}

std::optional<WidgetSnapshot::State> WidgetSnapshot::stateNamed(const QString &name)
{
    for (const auto &[state, candidate] : stateNames)
        if (name == QLatin1String(candidate))
            return state;
    return std::nullopt;
}

// Changes a copy and keeps the artwork names of the station and the list, so files() on the result
// still names those pictures but no longer the cover.
WidgetSnapshot WidgetSnapshot::ended() const
{
    WidgetSnapshot last = *this;
    last.appRunning = false;
    last.state = State::stopped;
    last.title.reset();
    last.artist.reset();
    last.cover.reset();
    last.isRecording = false;
    return last;
}

bool WidgetSnapshot::isActive(State state)
{
    return state == State::connecting || state == State::playing;
}

// The current station may also be in the list; as a set, the result holds their common picture
// once.
QSet<QString> WidgetSnapshot::files() const
{
    QSet<QString> names;
    if (station && station->artwork)
        names.insert(*station->artwork);
    if (cover)
        names.insert(*cover);
    for (const Item &item : stations)
        if (item.artwork)
            names.insert(*item.artwork);
    return names;
}

std::optional<QByteArray> WidgetSnapshot::encoded() const
{
    QJsonObject object{
        {QStringLiteral("version"), version},
        {QStringLiteral("appRunning"), appRunning},
        {QStringLiteral("state"), stateName(state)},
        {QStringLiteral("isRecording"), isRecording},
        {QStringLiteral("stationsAreFavorites"), stationsAreFavorites},
    };
    if (station)
        object.insert(QStringLiteral("station"), itemObject(*station));
    if (title)
        object.insert(QStringLiteral("title"), *title);
    if (artist)
        object.insert(QStringLiteral("artist"), *artist);
    if (cover)
        object.insert(QStringLiteral("cover"), *cover);
    QJsonArray list;
    for (const Item &item : stations)
        list.append(itemObject(item));
    // Written even when the list is empty, because decode refuses a record without this array.
    object.insert(QStringLiteral("stations"), list);
    return compact(object);
}

std::optional<WidgetSnapshot> WidgetSnapshot::decode(const QByteArray &bytes, qsizetype stationLimit)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    Members members(document.object());

    WidgetSnapshot snapshot;
    const QJsonValue version = members.value("version");
    // Tested before the other members, so a record of another version is refused before they are
    // read. JSON numbers are read as doubles: 1 and 1.0 pass, 1.5 does not.
    if (!version.isDouble() || version.toDouble() != 1.0)
        return std::nullopt;
    snapshot.appRunning = members.requiredBool("appRunning");
    // A missing or mistyped state reads as an empty string, which matches no name in the table and
    // so fails here.
    const std::optional<State> state = stateNamed(members.requiredString("state"));
    if (!state)
        return std::nullopt;
    snapshot.state = *state;
    if (const QJsonValue station = members.value("station"); !station.isUndefined()) {
        // decodedItem keeps its own flag, so a malformed station does not show in this record's
        // flag and has to be checked here.
        snapshot.station = decodedItem(station);
        if (!snapshot.station)
            return std::nullopt;
    }
    snapshot.title = members.optionalString("title");
    snapshot.artist = members.optionalString("artist");
    snapshot.cover = members.optionalString("cover");
    snapshot.isRecording = members.requiredBool("isRecording");
    const QJsonValue list = members.value("stations");
    if (!list.isArray())
        return std::nullopt;
    for (const QJsonValue &value : list.toArray()) {
        const std::optional<Item> item = decodedItem(value);
        if (!item)
            return std::nullopt;
        // A negative limit keeps every station. With a limit of 3 and five entries, the first
        // three are kept in order, yet a malformed fifth still fails the record.
        if (stationLimit < 0 || snapshot.stations.size() < stationLimit)
            snapshot.stations.append(*item);
    }
    snapshot.stationsAreFavorites = members.requiredBool("stationsAreFavorites");
    // Catches the failures of the boolean and optional text reads above, which carried on with
    // substitute values.
    if (!members.ok())
        return std::nullopt;
    return snapshot;
}
