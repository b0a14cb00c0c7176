/*
 * Holds the settings as a JSON object in memory, with a file behind it. The constructor fills the
 * object once through load(); after that the readers look only at memory, so a change made to the
 * file from outside is not seen. The setters and remove() change the object and call
 * scheduleWrite(), which marks the change as pending and starts a timer. The timer, flush() and
 * the destructor all end in write(), which saves the whole object.
 */
#include "Platform/UserDefaults.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>

#include <cmath>

namespace {

Q_LOGGING_CATEGORY(defaultsLog, "velumora.defaults")

const QString dataKey = QStringLiteral("base64");

} // namespace

// m_path is declared before m_file and so is filled first; m_file is built from it, not from the
// parameter that was moved from.
UserDefaults::UserDefaults(QString filePath)
    : m_path(std::move(filePath)), m_file(m_path, [](const QString &line) { qCWarning(defaultsLog).noquote() << line; })
{
    load();
}

UserDefaults::~UserDefaults()
{
    // The members still live here, and the write needs both m_file and m_values.
    flush();
}

QString UserDefaults::suitePath(const QString &suite)
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return base + QStringLiteral("/Velumora/") + suite + QStringLiteral(".json");
}

void UserDefaults::load()
{
    auto json = m_file.readJson();
    if (!json) {
        // The suite starts empty after any failure, but only this reason makes foundUnreadable()
        // true.
        m_unreadable = json.error() == DataFile::ReadFailure::unreadable;
        return;
    }
    if (!json->isObject()) {
        // Valid JSON of another shape, such as [1, 2], passes readJson(), so DataFile has to be
        // told that it is no suite.
        m_file.reject(QStringLiteral("not a JSON object"));
        m_unreadable = true;
        return;
    }
    m_values = json->toObject();
}

std::optional<QJsonValue> UserDefaults::object(const QString &key) const
{
    // A stored null is found and returned as a null value; only an absent key gives nullopt.
    const auto found = m_values.constFind(key);
    if (found == m_values.constEnd())
        return std::nullopt;
    return *found;
}

std::optional<bool> UserDefaults::boolean(const QString &key) const
{
    // An absent key gives an undefined value, which fails the type test just as a wrong type does.
    // The other typed readers rely on this too.
    const QJsonValue value = m_values.value(key);
    if (!value.isBool())
        return std::nullopt;
    return value.toBool();
}

bool UserDefaults::boolForKey(const QString &key) const
{
    const QJsonValue value = m_values.value(key);
    if (value.isBool())
        return value.toBool();
    if (value.isDouble())
        return value.toDouble() != 0;
    if (!value.isString())
        return false;
    const QString text = value.toString().trimmed();
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || text.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0)
        return true;
    // The sign and leading zeros are skipped: "-007 days" captures "7" and is true. In "000" the
    // last zero is left for the capture, so it is false, and "no" does not match at all.
    static const QRegularExpression leadingInteger(QStringLiteral("^[+-]?0*([0-9]+)"));
    const auto match = leadingInteger.match(text);
    return match.hasMatch() && match.captured(1).toLongLong() != 0;
}

std::optional<double> UserDefaults::number(const QString &key) const
{
    const QJsonValue value = m_values.value(key);
    if (!value.isDouble())
        return std::nullopt;
    return value.toDouble();
}

std::optional<QString> UserDefaults::string(const QString &key) const
{
    const QJsonValue value = m_values.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

std::optional<QStringList> UserDefaults::stringArray(const QString &key) const
{
    const QJsonValue value = m_values.value(key);
    if (!value.isArray())
        return std::nullopt;
    // An array without any text gives an empty list, not nullopt: [1, 2] is still an array.
    QStringList texts;
    for (const QJsonValue &element : value.toArray())
        if (element.isString())
            texts.append(element.toString());
    return texts;
}

std::optional<QJsonArray> UserDefaults::array(const QString &key) const
{
    const QJsonValue value = m_values.value(key);
    if (!value.isArray())
        return std::nullopt;
    return value.toArray();
}

std::optional<QByteArray> UserDefaults::data(const QString &key) const
{
    const QJsonValue value = m_values.value(key);
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    // Bytes are an object with this one member; an object that has others beside it is not taken
    // for data.
    if (object.size() != 1 || !object.value(dataKey).isString())
        return std::nullopt;
    // One bad character gives nullopt instead of half the bytes. A character outside Latin-1 turns
    // into "?", which is not Base64 either.
    auto decoded = QByteArray::fromBase64Encoding(object.value(dataKey).toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

void UserDefaults::set(const QString &key, bool value)
{
    setObject(key, value);
}

void UserDefaults::set(const QString &key, double value)
{
    // JSON has no spelling for these; such a number is stored as nothing readable.
    setObject(key, std::isfinite(value) ? QJsonValue(value) : QJsonValue(QJsonValue::Null));
}

void UserDefaults::set(const QString &key, const QString &value)
{
    setObject(key, value);
}

void UserDefaults::set(const QString &key, const QStringList &value)
{
    setObject(key, QJsonArray::fromStringList(value));
}

void UserDefaults::set(const QString &key, const QJsonArray &value)
{
    setObject(key, value);
}

void UserDefaults::setData(const QString &key, const QByteArray &value)
{
    // The two bytes "Hi" are stored as {"base64": "SGk="}, the form data() reads back.
    setObject(key, QJsonObject{{dataKey, QString::fromLatin1(value.toBase64())}});
}

void UserDefaults::setObject(const QString &key, const QJsonValue &value)
{
    // Storing a value equal to the old one still counts as a change and leads to a write.
    m_values.insert(key, value);
    scheduleWrite();
}

void UserDefaults::remove(const QString &key)
{
    m_values.remove(key);
    scheduleWrite();
}

void UserDefaults::flush()
{
    // Stopped first, so that the timer does not fire later for a change written here.
    if (m_timer)
        m_timer->stop();
    if (m_pending)
        write();
}

void UserDefaults::scheduleWrite()
{
    m_pending = true;
    // Without an event loop to wait in, the file is written at once.
    if (!QCoreApplication::instance()) {
        write();
        return;
    }
    if (!m_timer) {
        // Made at the first change that finds an application, so a suite can be made and read
        // before there is one.
        m_timer = std::make_unique<QTimer>();
        m_timer->setSingleShot(true);
        // Changes at 0, 200 and 400 ms go out in one write at 500 ms; one at 600 ms starts a new
        // wait, until 1100 ms.
        m_timer->setInterval(writeDelayMs);
        QObject::connect(m_timer.get(), &QTimer::timeout, [this] { flush(); });
    }
    // The first change starts the wait and later ones join it, so a long drag is written
    // every writeDelayMs instead of only at its end.
    if (!m_timer->isActive())
        m_timer->start();
}

void UserDefaults::write()
{
    // Cleared whether or not the write succeeds. After a failure the values stay in memory and go
    // out with the next change, not with a bare flush().
    m_pending = false;
    ++m_writes;
    if (!m_file.writeJson(m_values))
        qCWarning(defaultsLog).noquote() << "Settings file" << m_path << "not written";
}
