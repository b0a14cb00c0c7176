#pragma once

// The widget speaks the program's interface language: the listener's choice that the program
// keeps in its settings, else the system's, decided as the program decides it. A choice the
// program writes while the widget runs is followed at once.

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>

class WidgetLanguage : public QObject {
    Q_OBJECT

public:
    // The program's settings file; ~/.config/Velumora/settings.json by default.
    explicit WidgetLanguage(QString settingsFile = {}, QObject *parent = nullptr);

    // The language installed; empty before the first refresh().
    [[nodiscard]] const QString &current() const { return m_current; }

    // Reads the setting again and installs the language in effect when it is another one: true then.
    bool refresh();

Q_SIGNALS:
    // Another language was installed: texts made before are to be made again.
    void changed();

private:
    void watch();

    QString m_settingsFile;
    QString m_current;
    QFileSystemWatcher m_watcher;
};
