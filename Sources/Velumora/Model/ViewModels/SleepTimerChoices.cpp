/*
 * Builds the sleep-timer menu from the timer and the current track, and turns a chosen entry's tag
 * back into a call on Sleep. A length's tag is its number of minutes, so build and take need no
 * table between them.
 */
#include "Velumora/Model/ViewModels/SleepTimerChoices.h"

#include "Velumora/Model/AppModel.h"
#include "Velumora/Model/Parts/Player.h"
#include "Velumora/Model/Parts/Sleep.h"
#include "Velumora/Model/SleepTimer.h"

#include <QCoreApplication>

#include <array>

namespace {

constexpr std::array<int, 6> lengths{15, 30, 45, 60, 90, 120};

// The key arrives as a variable, which Qt's string extraction cannot see; callers therefore wrap
// their literals in QT_TRANSLATE_NOOP.
QString translated(const char *key)
{
    return QCoreApplication::translate("Velumora", key);
}

} // namespace

SleepTimerChoices::SleepTimerChoices(QObject *parent) : MenuChoices(parent) {}

QString SleepTimerChoices::title(int minutes, const QLocale &locale)
{
    // 45 gives 0 and 45, 120 gives 2 and 0, 90 gives 1 and 30: one case for each of the three
    // texts.
    const int hours = minutes / 60, rest = minutes % 60;
    if (hours == 0)
        return translated(QT_TRANSLATE_NOOP("Velumora", "%1 хв")).arg(locale.toString(rest));
    if (rest == 0)
        return translated(QT_TRANSLATE_NOOP("Velumora", "%1 год")).arg(locale.toString(hours));
    return translated(QT_TRANSLATE_NOOP("Velumora", "%1 год %2 хв")).arg(locale.toString(hours), locale.toString(rest));
}

QList<MenuChoices::Choice> SleepTimerChoices::entries(const SleepTimer &timer, bool hasTrack, const QLocale &locale)
{
    QList<Choice> choices;
    if (timer.isOn())
        choices << Choice::item(translated(QT_TRANSLATE_NOOP("Velumora", "Вимкнути таймер")), cancelTag) << Choice::divider();
    for (int minutes : lengths)
        choices << Choice::item(title(minutes, locale), minutes);
    choices << Choice::divider();
    // Without a track the entry stays in the list but disabled, so the menu keeps its shape.
    Choice afterTrack = Choice::item(translated(QT_TRANSLATE_NOOP("Velumora", "Після цього треку")), afterTrackTag);
    afterTrack.enabled = hasTrack;
    choices << afterTrack;
    return choices;
}

QList<MenuChoices::Choice> SleepTimerChoices::build(const AppModel &model) const
{
    return entries(model.sleep()->sleepTimer(), model.player()->track().has_value());
}

void SleepTimerChoices::take(AppModel &model, const QVariant &tag)
{
    // The special tags 0 and -1 share the number space with the lengths, so a length must stay
    // above zero to reach the last branch.
    const int minutes = tag.toInt();
    if (minutes == cancelTag)
        model.sleep()->cancelSleepTimer();
    else if (minutes == afterTrackTag)
        model.sleep()->sleepAfterThisTrack();
    else
        model.sleep()->setSleepTimerMinutes(minutes);
}

QList<FollowedModel::Signal> SleepTimerChoices::watched() const
{
    // These match the two inputs that build reads: the timer and the track.
    return {&Sleep::sleepTimerChanged, &Player::trackChanged};
}
