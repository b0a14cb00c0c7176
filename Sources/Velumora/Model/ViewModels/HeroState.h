#pragma once

// The now-playing card at the top of the home screen: the station it shows (the current one, else
// the catalog's first featured station as a recommendation, else none), its status line and
// subtitle, and its row of buttons with their symbols, help texts, tints and whether they act.
// face() is the rule for a set of inputs; the object follows the model and carries out the
// buttons.
//
//     HeroState { id: hero; model: root.model }
//     Label { text: hero.status; textFormat: Text.PlainText }

#include "VelumoraCore/PlaybackState.h"
#include "Velumora/Model/ViewModels/FollowedModel.h"
#include "VelumoraCore/Station.h"
#include "VelumoraCore/TrackInfo.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

class AppModel;

class HeroState : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE("Velumora/Model/AppModel.h")
    QML_ELEMENT

    Q_PROPERTY(AppModel *model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(QString stationID READ stationID NOTIFY changed)
    Q_PROPERTY(QString name READ name NOTIFY changed)
    // {id, name, tags} for the artwork.
    Q_PROPERTY(QVariantMap station READ station NOTIFY changed)
    Q_PROPERTY(double hue READ hue NOTIFY changed)
    Q_PROPERTY(double secondHue READ secondHue NOTIFY changed)
    Q_PROPERTY(bool current READ current NOTIFY changed)
    Q_PROPERTY(bool playing READ playing NOTIFY changed)
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    // The subtitle's menu holds "Скопіювати назву треку".
    Q_PROPERTY(bool offersCopyMenu READ offersCopyMenu NOTIFY changed)
    // The buttons shown, in order: "play", "favorite", "record", "save", "copy".
    Q_PROPERTY(QStringList buttons READ buttons NOTIFY changed)
    Q_PROPERTY(bool showsRecord READ showsRecord NOTIFY changed)
    Q_PROPERTY(bool showsSave READ showsSave NOTIFY changed)
    Q_PROPERTY(bool showsCopy READ showsCopy NOTIFY changed)
    Q_PROPERTY(QString playTitle READ playTitle NOTIFY changed)
    Q_PROPERTY(QString playSymbol READ playSymbol NOTIFY changed)
    Q_PROPERTY(QString favoriteSymbol READ favoriteSymbol NOTIFY changed)
    Q_PROPERTY(QString favoriteHelp READ favoriteHelp NOTIFY changed)
    Q_PROPERTY(QString recordSymbol READ recordSymbol NOTIFY changed)
    Q_PROPERTY(QString recordHelp READ recordHelp NOTIFY changed)
    Q_PROPERTY(bool recordRed READ recordRed NOTIFY changed)
    Q_PROPERTY(bool recordEnabled READ recordEnabled NOTIFY changed)
    Q_PROPERTY(QString saveSymbol READ saveSymbol NOTIFY changed)
    Q_PROPERTY(QString saveHelp READ saveHelp NOTIFY changed)
    Q_PROPERTY(bool saveRed READ saveRed NOTIFY changed)
    Q_PROPERTY(bool saveEnabled READ saveEnabled NOTIFY changed)
    Q_PROPERTY(QString copySymbol READ copySymbol NOTIFY changed)
    Q_PROPERTY(QString copyHelp READ copyHelp NOTIFY changed)
    Q_PROPERTY(double spectrumOpacity READ spectrumOpacity NOTIFY changed)

public:
    struct Inputs {
        std::optional<Station> current;
        // The catalog's first featured station.
        std::optional<Station> featured;
        PlaybackState state;
        // The shown station is in the library.
        bool inLibrary = false;
        bool recording = false;
        bool savingSong = false;
        bool canSaveSong = false;
        // False while the recorder cannot record: record and save are disabled and say why.
        bool recorderAvailable = true;
        QString recorderUnavailable;
        std::optional<TrackInfo> track;
        bool copied = false;
    };
    struct Face {
        bool shown = false;
        Station station;
        bool current = false;
        bool active = false;
        bool playing = false;
        QString status;
        QString subtitle;
        bool offersCopyMenu = false;
        QStringList buttons;
        QString playTitle;
        QString playSymbol;
        QString favoriteSymbol;
        QString favoriteHelp;
        QString recordSymbol;
        QString recordHelp;
        bool recordRed = false;
        bool recordEnabled = false;
        QString saveSymbol;
        QString saveHelp;
        bool saveRed = false;
        bool saveEnabled = false;
        QString copySymbol;
        QString copyHelp;
        double spectrumOpacity = 0.15;
    };

    explicit HeroState(QObject *parent = nullptr);

    [[nodiscard]] static Face face(const Inputs &inputs);
    // The inputs as the model has them now.
    [[nodiscard]] Inputs inputs() const;

    [[nodiscard]] AppModel *model() const { return m_model; }
    void setModel(AppModel *model);
    [[nodiscard]] const Face &currentFace() const { return m_face; }

    [[nodiscard]] bool shown() const { return m_face.shown; }
    [[nodiscard]] QString stationID() const { return m_face.station.id; }
    [[nodiscard]] QString name() const { return m_face.station.name; }
    [[nodiscard]] QVariantMap station() const;
    [[nodiscard]] double hue() const;
    [[nodiscard]] double secondHue() const;
    [[nodiscard]] bool current() const { return m_face.current; }
    [[nodiscard]] bool playing() const { return m_face.playing; }
    [[nodiscard]] const QString &status() const { return m_face.status; }
    [[nodiscard]] const QString &subtitle() const { return m_face.subtitle; }
    [[nodiscard]] bool offersCopyMenu() const { return m_face.offersCopyMenu; }
    [[nodiscard]] const QStringList &buttons() const { return m_face.buttons; }
    [[nodiscard]] bool showsRecord() const { return m_face.buttons.contains(QStringLiteral("record")); }
    [[nodiscard]] bool showsSave() const { return m_face.buttons.contains(QStringLiteral("save")); }
    [[nodiscard]] bool showsCopy() const { return m_face.buttons.contains(QStringLiteral("copy")); }
    [[nodiscard]] const QString &playTitle() const { return m_face.playTitle; }
    [[nodiscard]] const QString &playSymbol() const { return m_face.playSymbol; }
    [[nodiscard]] const QString &favoriteSymbol() const { return m_face.favoriteSymbol; }
    [[nodiscard]] const QString &favoriteHelp() const { return m_face.favoriteHelp; }
    [[nodiscard]] const QString &recordSymbol() const { return m_face.recordSymbol; }
    [[nodiscard]] const QString &recordHelp() const { return m_face.recordHelp; }
    [[nodiscard]] bool recordRed() const { return m_face.recordRed; }
    [[nodiscard]] bool recordEnabled() const { return m_face.recordEnabled; }
    [[nodiscard]] const QString &saveSymbol() const { return m_face.saveSymbol; }
    [[nodiscard]] const QString &saveHelp() const { return m_face.saveHelp; }
    [[nodiscard]] bool saveRed() const { return m_face.saveRed; }
    [[nodiscard]] bool saveEnabled() const { return m_face.saveEnabled; }
    [[nodiscard]] const QString &copySymbol() const { return m_face.copySymbol; }
    [[nodiscard]] const QString &copyHelp() const { return m_face.copyHelp; }
    [[nodiscard]] double spectrumOpacity() const { return m_face.spectrumOpacity; }

    // The buttons: each acts on the shown station (record, save and copy on the current one).
    Q_INVOKABLE void pressPlay();
    Q_INVOKABLE void toggleFavorite();
    Q_INVOKABLE void toggleRecording();
    Q_INVOKABLE void saveSong();
    Q_INVOKABLE void copyTrack();

Q_SIGNALS:
    void modelChanged();
    void changed();

private:
    void refresh();

    FollowedModel m_model;
    Face m_face;
};
