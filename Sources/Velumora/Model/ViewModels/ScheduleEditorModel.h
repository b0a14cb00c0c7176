#pragma once

// The schedule editor's copy of one entry and what its sheet shows of it: the station picker's
// stations (the entry's own first, then the current one, the favourites and the featured ones,
// each once), once or weekly on the chosen weekdays in the week order of the locale, the start as
// date and time of day in the user's zone, the length in quarter hours from 15 minutes to 12
// hours; and its actions. Nothing reaches the schedule before save() or remove(); both close the
// sheet, and so does cancel(), which drops the edits.
//
//     ScheduleEditorModel { id: editor; model: root.appModel }   // the sheet's entry

#include "Velumora/Model/ViewModels/FollowedModel.h"
#include "VelumoraCore/Recording/ScheduledRecording.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class AppModel;
class MenuChoices;
class ScheduleStationChoices;

class ScheduleEditorModel : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE("Velumora/Model/AppModel.h")
    Q_MOC_INCLUDE("Velumora/Model/ViewModels/MenuChoices.h")
    QML_ELEMENT

    Q_PROPERTY(AppModel *model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(bool isNew READ isNew NOTIFY changed)
    Q_PROPERTY(QStringList stationNames READ stationNames NOTIFY changed)
    Q_PROPERTY(int stationIndex READ stationIndex NOTIFY changed)
    // The same stations as the picker's choices.
    Q_PROPERTY(MenuChoices *stations READ stations CONSTANT)
    Q_PROPERTY(bool weekly READ weekly NOTIFY changed)
    // Seven {number, title, name, on} in week order.
    Q_PROPERTY(QVariantList weekdays READ weekdays NOTIFY changed)
    // Qt's day (Monday = 1 … Sunday = 7) the locale's week starts on, for the calendar.
    Q_PROPERTY(int firstDayOfWeek READ firstDayOfWeek NOTIFY changed)
    // The model's locale ("uk_UA"), whose week and names the calendar shows.
    Q_PROPERTY(QString localeName READ localeName NOTIFY changed)
    Q_PROPERTY(int year READ year NOTIFY changed)
    // 1 … 12.
    Q_PROPERTY(int month READ month NOTIFY changed)
    Q_PROPERTY(int day READ day NOTIFY changed)
    Q_PROPERTY(int hour READ hour NOTIFY changed)
    Q_PROPERTY(int minute READ minute NOTIFY changed)
    Q_PROPERTY(int minutes READ minutes NOTIFY changed)
    Q_PROPERTY(QString durationText READ durationText NOTIFY changed)
    // The text of every length the steps reach, shortest first: the text's place is as wide as the
    // widest, so the step buttons beside it stay where they are.
    Q_PROPERTY(QStringList durationSteps READ durationSteps NOTIFY changed)
    Q_PROPERTY(bool canSave READ canSave NOTIFY changed)
    // Why "Зберегти" is off while the entry has a station to record; empty otherwise.
    Q_PROPERTY(QString saveNote READ saveNote NOTIFY changed)

public:
    explicit ScheduleEditorModel(QObject *parent = nullptr);

    [[nodiscard]] AppModel *model() const { return m_model; }
    // Takes the entry of the model's open schedule sheet.
    void setModel(AppModel *model);
    // The entry being edited.
    [[nodiscard]] const ScheduledRecording &entry() const { return m_entry; }
    void setEntry(const ScheduledRecording &entry);

    // The stations the picker offers for an entry, in order, each identifier once.
    [[nodiscard]] static QList<Station> candidates(const ScheduledRecording &entry, const AppModel &model);
    // A new entry for the station the listener has (the current one, a favourite, a featured one).
    [[nodiscard]] static ScheduledRecording blank(const AppModel &model);

    [[nodiscard]] QString title() const;
    [[nodiscard]] bool isNew() const;
    [[nodiscard]] QStringList stationNames() const;
    [[nodiscard]] int stationIndex() const;
    [[nodiscard]] MenuChoices *stations() const;
    [[nodiscard]] bool weekly() const { return m_entry.repeats(); }
    [[nodiscard]] QVariantList weekdays() const;
    [[nodiscard]] int firstDayOfWeek() const;
    [[nodiscard]] QString localeName() const;
    [[nodiscard]] int year() const { return local().date().year(); }
    [[nodiscard]] int month() const { return local().date().month(); }
    [[nodiscard]] int day() const { return local().date().day(); }
    [[nodiscard]] int hour() const { return local().time().hour(); }
    [[nodiscard]] int minute() const { return local().time().minute(); }
    [[nodiscard]] int minutes() const { return int(m_entry.minutes); }
    [[nodiscard]] QString durationText() const;
    [[nodiscard]] QStringList durationSteps() const;
    [[nodiscard]] bool canSave() const;
    [[nodiscard]] QString saveNote() const;

    Q_INVOKABLE void chooseStation(int index);
    // On: the start's weekday alone; off: once, at the start.
    Q_INVOKABLE void setWeekly(bool on);
    Q_INVOKABLE void toggleWeekday(int number);
    Q_INVOKABLE void setStartDate(int year, int month, int day);
    Q_INVOKABLE void setStartTime(int hour, int minute);
    // One step of 15 minutes up (1) or down (-1), within 15 … 720.
    Q_INVOKABLE void step(int direction);
    Q_INVOKABLE void save();
    Q_INVOKABLE void remove();
    Q_INVOKABLE void cancel();

Q_SIGNALS:
    void modelChanged();
    void changed();

private:
    [[nodiscard]] QDateTime local() const;
    void setStart(const QDate &date, const QTime &time);
    void dismiss();

    FollowedModel m_model;
    ScheduledRecording m_entry;
    ScheduleStationChoices *m_stations;
};
