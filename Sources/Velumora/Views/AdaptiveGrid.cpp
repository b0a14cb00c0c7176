#include "Velumora/Views/AdaptiveGrid.h"

#include <algorithm>
#include <cmath>

namespace {

// The view counts its columns as the floor of its room over the cell: half a point more room
// keeps a rounding error from costing a column.
constexpr double slack = 0.5;

} // namespace

AdaptiveGrid::Layout AdaptiveGrid::lay(const Input &input)
{
    const double gap = std::max(0.0, input.gap);
    const double minimum = std::max(1.0, input.minimum);
    const double maximum = std::max(minimum, input.maximum);
    const double padding = std::max(0.0, input.padding);
    const double content = std::max(0.0, input.width - 2 * padding);

    Layout layout;
    layout.columns = std::max(1, int(std::floor((content + gap) / (minimum + gap))));
    layout.itemWidth = std::min(maximum, (content - gap * (layout.columns - 1)) / layout.columns);
    layout.itemWidth = std::max(0.0, layout.itemWidth);
    layout.cellWidth = layout.itemWidth + gap;
    const double used = layout.columns * layout.itemWidth + (layout.columns - 1) * gap;
    layout.leftMargin = padding + (input.centred ? std::max(0.0, content - used) / 2 : 0);
    // The view's room holds the cells, the last one's gap included, and no further cell (below
    // zero where the padding is narrower than the gap).
    layout.rightMargin = input.width - layout.leftMargin - layout.columns * layout.cellWidth - slack;
    return layout;
}

void AdaptiveGrid::setCentred(bool value)
{
    if (m_input.centred == value)
        return;
    m_input.centred = value;
    update();
}

void AdaptiveGrid::set(double &field, double value)
{
    if (field == value)
        return;
    field = value;
    update();
}

void AdaptiveGrid::update()
{
    m_layout = lay(m_input);
    Q_EMIT changed();
}
