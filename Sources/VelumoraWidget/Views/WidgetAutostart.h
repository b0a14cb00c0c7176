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
    // The autostart folder, $XDG_CONFIG_HOME/autostart by default; the program the entry starts,
    // this widget's own file by default (it need not be on the path).
    explicit WidgetAutostart(QString folder = {}, QString program = {}, QObject *parent = nullptr);

    [[nodiscard]] bool enabled() const;
    void setEnabled(bool enabled);
    [[nodiscard]] QString entryPath() const;

    // A path as one argument of a desktop entry's Exec key: quoted, with the characters the
    // format reserves escaped, so no path can add arguments or field codes.
    [[nodiscard]] static QString execArgument(const QString &path);

Q_SIGNALS:
    void enabledChanged();

private:
    QString m_folder;
    QString m_program;
};
