/*
 * Turns a tab's position into its key, title and symbol for the views, and a key back into its
 * position. Positions come from the order of SettingsTab::all(), so that list decides what an
 * index means everywhere here. An unknown index gives an empty string and an unknown key gives -1.
 * A SettingsTabs object also listens to the application, so that views read the titles again after
 * a switch of language.
 */
#include "Velumora/App/Shell/SettingsTab.h"

#include <QCoreApplication>
#include <QEvent>

QList<SettingsTab::Case> SettingsTab::all()
{
    return {general, sound, keys, recording, tracks, permissions};
}

QString SettingsTab::rawValue(Case tab)
{
    switch (tab) {
    case general: return QStringLiteral("general");
    case sound: return QStringLiteral("sound");
    case keys: return QStringLiteral("keys");
    case recording: return QStringLiteral("recording");
    case tracks: return QStringLiteral("tracks");
    case permissions: return QStringLiteral("permissions");
    }
    return {};
}

std::optional<SettingsTab::Case> SettingsTab::fromRawValue(const QString &text)
{
    // Compared exactly, case included: "sound" finds its tab, "Sound" finds none.
    for (Case tab : all())
        if (rawValue(tab) == text)
            return tab;
    return std::nullopt;
}

QString SettingsTab::title(Case tab)
{
    switch (tab) {
    // The Ukrainian text is also the key its translation is found by, so rewording it here alone
    // loses the translation. Without one, this text itself is shown.
    case general: return QCoreApplication::translate("Velumora", "Загальні");
    case sound: return QCoreApplication::translate("Velumora", "Звук");
    case keys: return QCoreApplication::translate("Velumora", "Клавіші");
    case recording: return QCoreApplication::translate("Velumora", "Запис");
    case tracks: return QCoreApplication::translate("Velumora", "Треки");
    case permissions: return QCoreApplication::translate("Velumora", "Дозволи");
    }
    return {};
}

QString SettingsTab::symbol(Case tab)
{
    switch (tab) {
    case general: return QStringLiteral("gearshape");
    case sound: return QStringLiteral("slider.vertical.3");
    case keys: return QStringLiteral("keyboard");
    case recording: return QStringLiteral("record.circle");
    case tracks: return QStringLiteral("music.note.list");
    case permissions: return QStringLiteral("lock.shield");
    }
    return {};
}

namespace {

std::optional<SettingsTab::Case> at(int index)
{
    const auto tabs = SettingsTab::all();
    // Checked first because QList::at needs an index in range: with six tabs, 0 to 5 pass, -1 and
    // 6 give none.
    if (index < 0 || index >= tabs.size())
        return std::nullopt;
    return tabs.at(index);
}

} // namespace

QString SettingsTabs::key(int index)
{
    const auto tab = at(index);
    return tab ? SettingsTab::rawValue(*tab) : QString();
}

QString SettingsTabs::title(int index)
{
    const auto tab = at(index);
    return tab ? SettingsTab::title(*tab) : QString();
}

QString SettingsTabs::symbol(int index)
{
    const auto tab = at(index);
    return tab ? SettingsTab::symbol(*tab) : QString();
}

int SettingsTabs::indexOf(const QString &key)
{
    const auto tab = SettingsTab::fromRawValue(key);
    // For example, "tracks" gives 4.
    return tab ? int(SettingsTab::all().indexOf(*tab)) : -1;
}

SettingsTabs::SettingsTabs(QObject *parent) : QObject(parent)
{
    if (QCoreApplication *application = QCoreApplication::instance())
        application->installEventFilter(this);
}

QStringList SettingsTabs::titles()
{
    QStringList all;
    for (SettingsTab::Case tab : SettingsTab::all())
        all << SettingsTab::title(tab);
    return all;
}

bool SettingsTabs::eventFilter(QObject *watched, QEvent *event)
{
    // A filter on the application sees the events of its other objects too. Without the check of
    // watched, each object told of the new language would announce the titles once more.
    if (watched == QCoreApplication::instance() && event->type() == QEvent::LanguageChange)
        Q_EMIT titlesChanged();
    return QObject::eventFilter(watched, event);
}
