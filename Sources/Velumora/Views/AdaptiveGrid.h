#pragma once

// The geometry of a page's adaptive grid of cards: as many columns as fit at the cards' smallest
// width with the gap between them, each card as wide as the room then allows up to its largest
// width, the cards at the leading edge or centred. A GridView lays out whole cells (a card and the
// gap after it), so its margins leave room for one gap more than the cards take: without it the
// view fits one column fewer than the count and leaves a blank band.

#include <QObject>
#include <QtQml/qqmlregistration.h>

class AdaptiveGrid : public QObject {
    Q_OBJECT
    QML_ELEMENT

    // The grid view's whole width, its page padding on each side.
    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY changed)
    Q_PROPERTY(double padding READ padding WRITE setPadding NOTIFY changed)
    Q_PROPERTY(double minimum READ minimum WRITE setMinimum NOTIFY changed)
    Q_PROPERTY(double maximum READ maximum WRITE setMaximum NOTIFY changed)
    Q_PROPERTY(double gap READ gap WRITE setGap NOTIFY changed)
    Q_PROPERTY(bool centred READ centred WRITE setCentred NOTIFY changed)

    Q_PROPERTY(int columns READ columns NOTIFY changed)
    Q_PROPERTY(double itemWidth READ itemWidth NOTIFY changed)
    // A card and the gap after it: the view's cellWidth.
    Q_PROPERTY(double cellWidth READ cellWidth NOTIFY changed)
    Q_PROPERTY(double leftMargin READ leftMargin NOTIFY changed)
    Q_PROPERTY(double rightMargin READ rightMargin NOTIFY changed)

public:
    struct Input {
        double width = 0;
        double padding = 0;
        double minimum = 1;
        double maximum = 1;
        double gap = 0;
        bool centred = false;
    };
    struct Layout {
        int columns = 1;
        double itemWidth = 0;
        double cellWidth = 0;
        double leftMargin = 0;
        double rightMargin = 0;
    };
    [[nodiscard]] static Layout lay(const Input &input);

    using QObject::QObject;

    [[nodiscard]] double width() const { return m_input.width; }
    [[nodiscard]] double padding() const { return m_input.padding; }
    [[nodiscard]] double minimum() const { return m_input.minimum; }
    [[nodiscard]] double maximum() const { return m_input.maximum; }
    [[nodiscard]] double gap() const { return m_input.gap; }
    [[nodiscard]] bool centred() const { return m_input.centred; }
    void setWidth(double value) { set(m_input.width, value); }
    void setPadding(double value) { set(m_input.padding, value); }
    void setMinimum(double value) { set(m_input.minimum, value); }
    void setMaximum(double value) { set(m_input.maximum, value); }
    void setGap(double value) { set(m_input.gap, value); }
    void setCentred(bool value);

    [[nodiscard]] int columns() const { return m_layout.columns; }
    [[nodiscard]] double itemWidth() const { return m_layout.itemWidth; }
    [[nodiscard]] double cellWidth() const { return m_layout.cellWidth; }
    [[nodiscard]] double leftMargin() const { return m_layout.leftMargin; }
    [[nodiscard]] double rightMargin() const { return m_layout.rightMargin; }

Q_SIGNALS:
    void changed();

private:
    void set(double &field, double value);
    void update();

    Input m_input;
    Layout m_layout = lay(m_input);
};
