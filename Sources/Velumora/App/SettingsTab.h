#pragma once

// The six tabs of the Settings window, in the order of its tab bar, with their titles and symbols.

#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QString>

#include <optional>

class SettingsTab {
    Q_GADGET

public:
    enum Case : quint8 { general, sound, keys, recording, tracks, permissions };
    Q_ENUM(Case)

    [[nodiscard]] static QList<Case> all();
    // The case's name: "general", "sound", …
    [[nodiscard]] static QString rawValue(Case tab);
    [[nodiscard]] static std::optional<Case> fromRawValue(const QString &text);
    // Translated at the current locale.
    [[nodiscard]] static QString title(Case tab);
    [[nodiscard]] static QString symbol(Case tab);
};

// The tabs for the window's views.
class SettingsTabs final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(int count READ count CONSTANT)

public:
    using QObject::QObject;
    [[nodiscard]] static int count() { return int(SettingsTab::all().size()); }
    Q_INVOKABLE static QString key(int index);
    Q_INVOKABLE static QString title(int index);
    Q_INVOKABLE static QString symbol(int index);
    // The position of the tab named by its raw value; -1 for none.
    Q_INVOKABLE static int indexOf(const QString &key);
};
