#pragma once

// The sleep-timer menu: "Вимкнути таймер" and a divider while a timer runs, the fixed lengths
// from 15 minutes to two hours, a divider, and "Після цього треку" (only while a track is known).
// A running timer is simply replaced; no entry is marked, the timer's summary tells its state.

#include "Velumora/Model/SleepTimer.h"
#include "Velumora/Model/ViewModels/MenuChoices.h"

#include <QLocale>

class SleepTimerChoices : public MenuChoices {
    Q_OBJECT
    QML_ELEMENT

public:
    // The tags of the two entries that are no length.
    static constexpr int cancelTag = 0;
    static constexpr int afterTrackTag = -1;

    explicit SleepTimerChoices(QObject *parent = nullptr);

    [[nodiscard]] static QList<Choice> entries(const SleepTimer &timer, bool hasTrack, const QLocale &locale = QLocale());
    // A length as the menu shows it, hours and minutes abbreviated, zero units left out: "15 хв",
    // "1 год", "1 год 30 хв".
    [[nodiscard]] static QString title(int minutes, const QLocale &locale = QLocale());

protected:
    [[nodiscard]] QList<Choice> build(const AppModel &model) const override;
    void take(AppModel &model, const QVariant &tag) override;
    [[nodiscard]] QList<FollowedModel::Signal> watched() const override;
};
