#pragma once

// What the widget shows and what its buttons do, for one entry: the program's snapshot as last
// written (read again whenever the shared folder changes), or the sample entry in a preview.
// While the snapshot says the program runs, a button sends its command through the shared
// folder; otherwise it starts the program with the command's address.

#include "VelumoraWidget/Link/CommandSender.h"
#include "VelumoraWidget/Link/PlayerEntry.h"
#include "VelumoraWidget/Views/WidgetStations.h"

#include <QColor>
#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QtQmlIntegration>

class WidgetPlayer : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The widget program makes its player.")

    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    // Empty when there is no third line.
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(QString header READ header NOTIFY changed)
    Q_PROPERTY(QString noStationsText READ noStationsText NOTIFY changed)
    Q_PROPERTY(bool hasStation READ hasStation NOTIFY changed)
    Q_PROPERTY(bool active READ active NOTIFY changed)
    Q_PROPERTY(bool appRunning READ appRunning NOTIFY changed)
    Q_PROPERTY(bool isRecording READ isRecording NOTIFY changed)
    Q_PROPERTY(int stationCount READ stationCount NOTIFY changed)
    // The current picture: the track's cover, else the station's picture; empty for the
    // generated tile (with a station) or the placeholder (without).
    Q_PROPERTY(QString artwork READ artwork NOTIFY changed)
    Q_PROPERTY(QString stationInitial READ stationInitial NOTIFY changed)
    Q_PROPERTY(QColor tileFirstColor READ tileFirstColor NOTIFY changed)
    Q_PROPERTY(QColor tileSecondColor READ tileSecondColor NOTIFY changed)
    Q_PROPERTY(QColor backgroundFirstColor READ backgroundFirstColor NOTIFY changed)
    Q_PROPERTY(QColor backgroundSecondColor READ backgroundSecondColor NOTIFY changed)
    Q_PROPERTY(QString playLabel READ playLabel NOTIFY changed)
    Q_PROPERTY(QString nextLabel READ nextLabel NOTIFY changed)
    Q_PROPERTY(QString previousLabel READ previousLabel NOTIFY changed)
    Q_PROPERTY(QString recordingLabel READ recordingLabel NOTIFY changed)
    Q_PROPERTY(WidgetStations *stations READ stations CONSTANT)

public:
    struct Options {
        // The shared folder's container; empty when there is none.
        QString container;
        CommandSender::Desktop desktop;
        // Shows the sample entry and sends nothing.
        bool preview = false;
    };

    explicit WidgetPlayer(Options options, QObject *parent = nullptr);

    [[nodiscard]] const PlayerEntry &entry() const { return m_entry; }

    [[nodiscard]] QString status() const;
    [[nodiscard]] QString title() const;
    [[nodiscard]] QString subtitle() const;
    [[nodiscard]] QString header() const;
    [[nodiscard]] QString noStationsText() const;
    [[nodiscard]] bool hasStation() const { return m_entry.snapshot.station.has_value(); }
    [[nodiscard]] bool active() const { return WidgetSnapshot::isActive(m_entry.snapshot.state); }
    [[nodiscard]] bool appRunning() const { return m_entry.snapshot.appRunning; }
    [[nodiscard]] bool isRecording() const { return m_entry.snapshot.isRecording; }
    [[nodiscard]] int stationCount() const { return int(m_entry.snapshot.stations.size()); }
    [[nodiscard]] QString artwork() const { return m_artwork; }
    [[nodiscard]] QString stationInitial() const;
    [[nodiscard]] QColor tileFirstColor() const;
    [[nodiscard]] QColor tileSecondColor() const;
    [[nodiscard]] QColor backgroundFirstColor() const;
    [[nodiscard]] QColor backgroundSecondColor() const;
    [[nodiscard]] QString playLabel() const;
    [[nodiscard]] QString nextLabel() const;
    [[nodiscard]] QString previousLabel() const;
    [[nodiscard]] QString recordingLabel() const;
    [[nodiscard]] WidgetStations *stations() { return &m_stations; }

    Q_INVOKABLE void togglePlayback();
    Q_INVOKABLE void playStation(const QString &stationID);
    Q_INVOKABLE void step(bool forward);

    // Reads the snapshot again.
    Q_INVOKABLE void reload();
    // Makes every text again, in the language installed since.
    void retranslate();

Q_SIGNALS:
    void changed();

private:
    void deliver(const WidgetCommand &command);
    [[nodiscard]] QString shownArtwork() const;
    void watch();

    Options m_options;
    PlayerEntry m_entry;
    // Found once per entry: finding it reads the picture files.
    QString m_artwork;
    WidgetStations m_stations;
    QFileSystemWatcher m_watcher;
};
