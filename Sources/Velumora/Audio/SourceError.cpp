/*
 * Puts the reason a stream ended into a sentence in the listener's language. SourceError hands the
 * question to whichever failure it holds, and each failure type chooses its text by kind or code.
 * A network error's own library text is kept out of these sentences and is available only through
 * detail, so the log can show it beside them.
 */
#include "Velumora/Audio/SourceError.h"

#include "VelumoraCore/Overloaded.h"

#include <QAbstractSocket>
#include <QCoreApplication>
#include <QHashFunctions>
#include <QNetworkReply>

QString StreamFailure::description() const
{
    switch (kind) {
    case Kind::status:
        // The code replaces the placeholder after translation, so a translated text has to keep
        // %lld as it is for the number to appear.
        return QCoreApplication::translate("Velumora", "Сервер відповів кодом %lld").replace(QLatin1String("%lld"), QString::number(statusCode));
    case Kind::notAudio:
        return QCoreApplication::translate("Velumora", "За адресою немає звуку");
    case Kind::badAddress:
        return QCoreApplication::translate("Velumora", "Неправильна адреса потоку");
    case Kind::tooManyRedirects:
        return QCoreApplication::translate("Velumora", "Забагато переадресацій");
    case Kind::timeout:
        return QCoreApplication::translate("Velumora", "Сервер не відповідає");
    case Kind::insecureRedirect:
        return QCoreApplication::translate("Velumora", "Захищена адреса переадресувала на незахищену");
    }
    // Reached only by a value outside the enumeration. The switch has no default, so a compiler
    // can warn when a new kind has no text.
    return {};
}

// Qt numbers the errors of sockets and of network replies differently, so the code means nothing
// without its layer: 1 is a closed connection for a socket but a refused one for a reply. Both are
// first reduced to Seen, so that each kind of failure has one sentence whichever layer met it.
QString NetworkError::description() const
{
    enum class Seen { refused, closed, notFound, timeout, secure, other };
    Seen seen = Seen::other;
    if (layer == Layer::socket) {
        switch (QAbstractSocket::SocketError(code)) {
        case QAbstractSocket::ConnectionRefusedError: seen = Seen::refused; break;
        case QAbstractSocket::RemoteHostClosedError: seen = Seen::closed; break;
        case QAbstractSocket::HostNotFoundError: seen = Seen::notFound; break;
        case QAbstractSocket::SocketTimeoutError: seen = Seen::timeout; break;
        case QAbstractSocket::SslHandshakeFailedError:
        case QAbstractSocket::SslInternalError:
        case QAbstractSocket::SslInvalidUserDataError: seen = Seen::secure; break;
        default: break;
        }
    } else {
        switch (QNetworkReply::NetworkError(code)) {
        case QNetworkReply::ConnectionRefusedError: seen = Seen::refused; break;
        case QNetworkReply::RemoteHostClosedError: seen = Seen::closed; break;
        case QNetworkReply::HostNotFoundError: seen = Seen::notFound; break;
        case QNetworkReply::TimeoutError: seen = Seen::timeout; break;
        case QNetworkReply::SslHandshakeFailedError: seen = Seen::secure; break;
        default: break;
        }
    }
    switch (seen) {
    case Seen::refused:
        return QCoreApplication::translate("Velumora", "Сервер не приймає з’єднання");
    case Seen::closed:
        return QCoreApplication::translate("Velumora", "Сервер закрив з’єднання");
    case Seen::notFound:
        return QCoreApplication::translate("Velumora", "Сервер не знайдено");
    case Seen::timeout:
        return QCoreApplication::translate("Velumora", "Сервер не відповідає");
    case Seen::secure:
        return QCoreApplication::translate("Velumora", "Не вдалося встановити захищене з’єднання");
    case Seen::other:
        break;
    }
    // The general sentence for the codes not singled out above, such as a socket's proxy errors.
    return QCoreApplication::translate("Velumora", "Не вдалося з’єднатися з сервером");
}

QString HLSFailure::description() const
{
    switch (kind) {
    case Kind::unsupported:
        return QCoreApplication::translate("Velumora", "Формат потоку не підтримується");
    case Kind::notAudio:
        return QCoreApplication::translate("Velumora", "За адресою немає звуку");
    }
    return {};
}

// The kind is the only field that equality compares, so equal failures hash alike, as QHash and
// QSet require.
size_t qHash(const HLSFailure &failure, size_t seed)
{
    return qHash(int(failure.kind), seed);
}

// For a parse error the lambda with the exact type wins over the generic one and calls the free
// function describe. The other alternatives go through their own description member, and a new one
// without it would not compile.
QString SourceError::description() const
{
    return std::visit(Overloaded{
                          [](const ResponseHead::ParseError &error) { return describe(error); },
                          [](const auto &error) { return error.description(); },
                      },
                      m_value);
}

QString SourceError::detail() const
{
    const NetworkError *network = get<NetworkError>();
    return network ? network->message : QString();
}
