#pragma once

// What one station card shows of the model and what its clicks do: whether the station is the
// current one, active (connecting, buffering, playing) or playing, whether the library holds it,
// its subtitle and hue, and the texts of its buttons. A click on the card acts only when it is not
// the second click of a double click (ClickGate): it plays the station, or pauses or resumes it
// when it is the current one.
//
//     StationCardState { id: state; model: root.model; stationID: root.station.id }
//     TapHandler { onTapped: state.click() }

#include "Velumora/Model/ViewModels/ClickGate.h"
#include "Velumora/Model/ViewModels/FollowedModel.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <optional>

class AppModel;
struct Station;

class StationCardState : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE("Velumora/Model/AppModel.h")
    QML_ELEMENT

    Q_PROPERTY(AppModel *model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(QString stationID READ stationID WRITE setStationID NOTIFY stationIDChanged)

    Q_PROPERTY(bool current READ current NOTIFY changed)
    Q_PROPERTY(bool active READ active NOTIFY changed)
    Q_PROPERTY(bool playing READ playing NOTIFY changed)
    Q_PROPERTY(bool inLibrary READ inLibrary NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(double hue READ hue NOTIFY stationIDChanged)
    // "Пауза" while active, else "Слухати": the play button's help and the card's hint.
    Q_PROPERTY(QString playHelp READ playHelp NOTIFY changed)
    Q_PROPERTY(QString favoriteHelp READ favoriteHelp NOTIFY changed)

public:
    explicit StationCardState(QObject *parent = nullptr);

    [[nodiscard]] AppModel *model() const { return m_model; }
    void setModel(AppModel *model);
    [[nodiscard]] const QString &stationID() const { return m_stationID; }
    void setStationID(const QString &id);

    [[nodiscard]] bool current() const;
    [[nodiscard]] bool active() const;
    [[nodiscard]] bool playing() const;
    [[nodiscard]] bool inLibrary() const;
    [[nodiscard]] QString subtitle() const;
    [[nodiscard]] double hue() const;
    [[nodiscard]] QString playHelp() const;
    [[nodiscard]] QString favoriteHelp() const;

    // Tests set the clock and the interval; by default the steady clock and the desktop's
    // double-click interval.
    void setClock(ClickGate::Clock clock) { m_gate = ClickGate(std::move(clock)); }
    void setDoubleClickInterval(std::chrono::milliseconds interval) { m_interval = interval; }

    // A click on the card: see above.
    Q_INVOKABLE void click();
    // The play button: pauses or resumes the current station, plays another.
    Q_INVOKABLE void pressPlay();
    Q_INVOKABLE void toggleFavorite();

Q_SIGNALS:
    void modelChanged();
    void stationIDChanged();
    void changed();

private:
    [[nodiscard]] std::optional<Station> station() const;

    FollowedModel m_model;
    QString m_stationID;
    ClickGate m_gate;
    std::optional<std::chrono::milliseconds> m_interval;
};
