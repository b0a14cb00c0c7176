/*
 * Loads the size and position once at construction, then answers from memory. A real change
 * updates the member, writes it through to the settings and only then emits its signal.
 */
#include "VelumoraWidget/Views/WidgetPlacement.h"

#include "VelumoraCore/AppIdentity.h"

#include <QSizeF>

namespace {

constexpr char sizeKey[] = "size";
constexpr char positionKey[] = "position";

} // namespace

WidgetPlacement::WidgetPlacement(std::unique_ptr<QSettings> settings, QObject *parent)
    : QObject(parent),
      m_settings(settings ? std::move(settings)
                          : std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                                        QLatin1String(AppIdentity::name), QStringLiteral("Widget")))
{
    const QString stored = m_settings->value(QLatin1String(sizeKey)).toString();
    // A missing or unknown name becomes medium, so m_size is one of sizes() from the start.
    m_size = sizes().contains(stored) ? stored : QStringLiteral("medium");
    const QVariant position = m_settings->value(QLatin1String(positionKey));
    // Without a stored point m_position stays empty, which hasPosition() tells apart from a real
    // 0,0.
    if (position.canConvert<QPoint>() && position.isValid())
        m_position = position.toPoint();
}

QStringList WidgetPlacement::sizes()
{
    return {QStringLiteral("small"), QStringLiteral("medium"), QStringLiteral("large")};
}

void WidgetPlacement::setSize(const QString &size)
{
    if (!sizes().contains(size) || size == m_size)
        return;
    m_size = size;
    m_settings->setValue(QLatin1String(sizeKey), size);
    // Written at once, so the choice survives a widget that is killed.
    m_settings->sync();
    Q_EMIT sizeChanged();
}

// Any name other than small or large gets the medium size: as wide as large, as tall as small.
QSizeF WidgetPlacement::pixels(const QString &size) const
{
    if (size == u"small")
        return {170, 170};
    if (size == u"large")
        return {364, 382};
    return {364, 170};
}

void WidgetPlacement::rememberPosition(int x, int y)
{
    const QPoint position(x, y);
    // An empty position equals no point, so the first one is stored even when it is 0,0.
    if (m_position == position)
        return;
    m_position = position;
    m_settings->setValue(QLatin1String(positionKey), position);
    m_settings->sync();
    Q_EMIT positionChanged();
}
