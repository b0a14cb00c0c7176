#pragma once

// The widget's size and place on the desktop, kept in its own settings file between runs.

#include <QObject>
#include <QPoint>
#include <QSettings>
#include <QSizeF>
#include <QString>
#include <QtQmlIntegration>

#include <memory>

class WidgetPlacement : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The widget program makes its placement.")

    // "small", "medium" or "large".
    Q_PROPERTY(QString size READ size WRITE setSize NOTIFY sizeChanged)
    Q_PROPERTY(bool hasPosition READ hasPosition NOTIFY positionChanged)
    Q_PROPERTY(QPoint position READ position NOTIFY positionChanged)

public:
    // The settings file; the user's own ~/.config/Velumora/Widget.conf by default.
    explicit WidgetPlacement(std::unique_ptr<QSettings> settings = {}, QObject *parent = nullptr);

    [[nodiscard]] QString size() const { return m_size; }
    void setSize(const QString &size);
    [[nodiscard]] bool hasPosition() const { return m_position.has_value(); }
    [[nodiscard]] QPoint position() const { return m_position.value_or(QPoint()); }

    // The window's size in pixels for a size name.
    Q_INVOKABLE QSizeF pixels(const QString &size) const;
    Q_INVOKABLE void rememberPosition(int x, int y);

    [[nodiscard]] static QStringList sizes();

Q_SIGNALS:
    void sizeChanged();
    void positionChanged();

private:
    std::unique_ptr<QSettings> m_settings;
    QString m_size;
    std::optional<QPoint> m_position;
};
