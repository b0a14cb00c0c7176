#include "Velumora/Audio/SourceError.h"

#include "VelumoraCore/Overloaded.h"

#include <QCoreApplication>
#include <QHashFunctions>

QString StreamFailure::description() const
{
    switch (kind) {
    case Kind::status:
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
    return {};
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

size_t qHash(const HLSFailure &failure, size_t seed)
{
    return qHash(int(failure.kind), seed);
}

QString SourceError::description() const
{
    return std::visit(Overloaded{
                          [](const ResponseHead::ParseError &error) { return describe(error); },
                          [](const auto &error) { return error.description(); },
                      },
                      m_value);
}
