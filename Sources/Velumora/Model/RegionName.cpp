/*
 * Asks ICU for a region's display name and turns every way of not getting one into an empty
 * optional, which of() replaces with the code itself.
 */
#include "Velumora/Model/RegionName.h"

#include <unicode/uloc.h>

#include <iterator>

namespace RegionName {

std::optional<QString> in(const QString &code, const QString &language)
{
    if (code.isEmpty())
        return std::nullopt;
    // ICU reads the region out of a locale ID, so an undetermined language goes before it: "UA"
    // becomes "und_UA".
    const QByteArray region = QByteArrayLiteral("und_") + code.toUtf8();
    const QByteArray display = language.toUtf8();
    UChar buffer[128];
    UErrorCode status = U_ZERO_ERROR;
    // A name longer than 128 units fails with an overflow status.
    const int32_t length = uloc_getDisplayCountry(region.constData(), display.constData(), buffer, int32_t(std::size(buffer)), &status);
    if (U_FAILURE(status) || length <= 0)
        return std::nullopt;
    const QString name = QString::fromUtf16(reinterpret_cast<const char16_t *>(buffer), length);
    // ICU hands back the code itself for a region it does not know.
    if (name.compare(code, Qt::CaseInsensitive) == 0)
        return std::nullopt;
    return name;
}

QString of(const QString &code, const QLocale &locale)
{
    return in(code, locale.name()).value_or(code);
}

} // namespace RegionName
