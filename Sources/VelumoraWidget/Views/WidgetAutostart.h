#pragma once

// Whether the widget starts with the desktop session: its entry in the user's XDG autostart
// folder, written or removed from the widget's menu.

#include <QObject>
#include <QString>
#include <QtQmlIntegration>

class WidgetAutostart : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The widget program makes its autostart entry.")

    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)

public:
    // The autostart folder; $XDG_CONFIG_HOME/autostart by default.
    explicit WidgetAutostart(QString folder = {}, QObject *parent = nullptr);

    [[nodiscard]] bool enabled() const;
    void setEnabled(bool enabled);
    [[nodiscard]] QString entryPath() const;

Q_SIGNALS:
    void enabledChanged();

private:
    QString m_folder;
};
