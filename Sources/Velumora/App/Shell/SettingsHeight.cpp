/*
 * Turns a reported content height into a usable window rectangle: the number is cleaned, limited
 * to the screen and placed so that the bottom stays visible where possible. The second class wraps
 * this for callers that take plain values, with 0 or an empty variant for no result.
 */
#include "Velumora/App/Shell/SettingsHeight.h"

#include <QScreen>

#include <algorithm>
#include <cmath>

std::optional<int> SettingsHeight::stored(double reported)
{
    if (!std::isfinite(reported))
        return std::nullopt;
    const double rounded = std::ceil(reported);
    if (rounded <= 0)
        return std::nullopt;
    // The cap keeps the conversion to int within range.
    return int(std::min(rounded, 1.0e6));
}

std::optional<SettingsHeight::Fit> SettingsHeight::fit(int height, const QRectF &content, int frame, const QRect &available)
{
    const QRect visible = available.isEmpty() ? QRect(0, 0, 1440, 900) : available;
    const int target = std::max(1, std::min(visible.height() - frame, height));
    // Half a pixel or less counts as fitting already.
    if (std::abs(double(target) - content.height()) <= 0.5)
        return std::nullopt;
    // The top edge stays; a bottom below the available area moves the window up onto it.
    QRect next(qRound(content.x()), qRound(content.y()), qRound(content.width()), target);
    const int visibleBottom = visible.y() + visible.height();
    // With 900 available from 0, a frame of 30, a top at 500 and a height of 600, the bottom would
    // be 1100, so the top moves to max(30, 300) = 300.
    if (next.y() + target > visibleBottom)
        next.moveTop(std::max(visible.y() + frame, visibleBottom - target));
    return Fit{next};
}

int SettingsGeometry::stored(double reported)
{
    return SettingsHeight::stored(reported).value_or(0);
}

QVariant SettingsGeometry::fit(int height, const QRectF &content, int frame, const QRect &available)
{
    const auto fitted = SettingsHeight::fit(height, content, frame, available);
    return fitted ? QVariant(fitted->content) : QVariant();
}

QRect SettingsGeometry::available(QWindow *window)
{
    if (!window || !window->screen())
        return {};
    return window->screen()->availableGeometry();
}

int SettingsGeometry::titleBar(QWindow *window)
{
    if (!window)
        return 0;
    return std::max(0, window->geometry().top() - window->frameGeometry().top());
}
