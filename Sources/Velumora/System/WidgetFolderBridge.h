#pragma once

// The program's side of the desktop widget's link. It keeps the snapshot in the shared folder in
// step with the model (0.5 s after the last change, and only when its bytes change), draws the
// pictures the snapshot names into the Artwork folder and removes the others, and carries out
// the command files the widget leaves, when the widget's nudge arrives on the session bus.
//
// Command files are carried out oldest first, each at most once and only while fresh (from 2 s
// ahead to under 15 s old); every file read is deleted, whether carried out or refused. Every nudge
// is answered with the real snapshot (one write for a burst of nudges, never postponed by more of
// them), so a state the widget expected never outlives the program's answer.

#include "Velumora/Model/Ports/WidgetBridge.h"
#include "Velumora/Model/Ports/WidgetSource.h"
#include "VelumoraCore/WidgetSnapshot.h"

#include <QByteArray>
#include <QDateTime>
#include <QDBusConnection>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class WidgetSignal;

class WidgetFolderBridge : public QObject, public WidgetBridge {
    Q_OBJECT

public:
    struct Options {
        // The shared folder's container ($XDG_DATA_HOME/Velumora).
        QString container;
        // Where the widget's nudge comes; none listens when not connected.
        QDBusConnection bus{QString()};
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };
        int debounceMs = 500;
    };

    // A link for the model's source, or none when the folder cannot be made the user's own.
    [[nodiscard]] static std::unique_ptr<WidgetFolderBridge> make(std::unique_ptr<WidgetSource> source, Options options);
    ~WidgetFolderBridge() override;

    void start() override;
    void stop() override;

    [[nodiscard]] QString folder() const { return m_folder; }
    [[nodiscard]] bool isListening() const;

    // The snapshot of the model as it is now, drawing the pictures it names that are missing.
    [[nodiscard]] WidgetSnapshot makeSnapshot();
    // Reads and carries out the fresh commands, then answers with a new snapshot.
    void readCommands();
    // Writes the snapshot unless it is the one last written; false when nothing was written.
    bool write(const WidgetSnapshot &snapshot);

    // The first 8 bytes of the text's SHA-256, as 16 lower-case hexadecimal digits.
    [[nodiscard]] static QString hash(const QString &text);
    // The image drawn to cover a square of that many pixels, stored as PNG by atomic replacement.
    static bool writePNG(const QImage &image, const QString &path, int pixels);
    // The snapshot state of the list the widget offers: favourites, else featured, at most 8.
    [[nodiscard]] static QList<WidgetSource::Station> offered(const WidgetSource::State &state);

private:
    WidgetFolderBridge(std::unique_ptr<WidgetSource> source, Options options, QString folder);

    void scheduleUpdate();
    // Carries out the fresh command files; how many.
    int takeCommands();
    [[nodiscard]] WidgetSnapshot::Item item(const WidgetSource::Station &station);
    [[nodiscard]] std::optional<QString> coverFile(const WidgetSource::State &state);
    [[nodiscard]] QString artworkPath(const QString &name) const;

    std::unique_ptr<WidgetSource> m_source;
    Options m_options;
    QString m_folder;
    std::unique_ptr<WidgetSignal> m_signal;
    QTimer m_pending;
    std::optional<QByteArray> m_lastData;
    QSet<QUuid> m_handled;
    bool m_stopped = false;
};
