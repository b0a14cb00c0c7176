#pragma once

// The six tabs of the Settings window, in the order of its tab bar, with their titles and symbols.

#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QStringList>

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
    // The titles in the interface language of the moment: a switch of language announces them, so
    // that an open window shows them anew.
    Q_PROPERTY(QStringList titles READ titles NOTIFY titlesChanged)

public:
    explicit SettingsTabs(QObject *parent = nullptr);
    [[nodiscard]] static int count() { return int(SettingsTab::all().size()); }
    [[nodiscard]] static QStringList titles();
    Q_INVOKABLE static QString key(int index);
    Q_INVOKABLE static QString title(int index);
    Q_INVOKABLE static QString symbol(int index);
    // The position of the tab named by its raw value; -1 for none.
    Q_INVOKABLE static int indexOf(const QString &key);

Q_SIGNALS:
    void titlesChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
