#pragma once

// The model's notifications on the desktop's notification server: one title notification at a
// time (each new title replaces the one before by its id), with a "save song" action where the
// server shows actions, and plain notifications. Notifications are allowed while a server owns
// the name.
//
// Titles, artists and station names come from the streams: where the server renders markup in
// the body ("body-markup"), the body is escaped, so that a title such as <a href=…> or <img src=…>
// shows as text. The summary is plain text by the protocol. Answers are taken only for
// notifications this program posted.
//
// The desktop asks no permission: notifications are allowed while a server owns the name and
// unavailable otherwise, read again by refresh() without waiting on the bus. The desktop's
// settings for them open only where it has a program we know for that (SettingsProgram).

#include "Platform/SettingsProgram.h"
#include "Velumora/Model/Ports/Notifier.h"

#include <QDBusConnection>
#include <QHash>
#include <QSet>
#include <QStringList>

#include <memory>
#include <vector>

class DesktopNotifications;

class DesktopNotifier : public Notifier {
public:
    // `settings`: the program that opens the desktop's notification settings; none offers none.
    explicit DesktopNotifier(QDBusConnection bus,
                             std::optional<SettingsProgram::Command> settings = SettingsProgram::forNotifications());
    ~DesktopNotifier() override;

    void setUp() override;
    [[nodiscard]] bool isAllowed() const override { return m_available; }
    [[nodiscard]] Permission permission() const override { return m_available ? Permission::allowed : Permission::unavailable; }
    void refresh() override;
    // Nothing to ask on this desktop: it reads the permission again.
    void request() override { refresh(); }
    [[nodiscard]] bool canOpenSystemSettings() const override { return m_settings.has_value(); }
    void openSystemSettings() override;
    void postTrack(const TrackInfo &track, const Station &station, const std::optional<QString> &picturePath, bool canSave) override;
    void post(const QString &title, const QString &body) override;
    void removeTrackNotifications() override;

    // Markup characters as entities, for a server that renders markup.
    [[nodiscard]] static QString escaped(const QString &text);

    static constexpr char saveAction[] = "save-song";
    static constexpr char defaultAction[] = "default";

private:
    struct Track {
        QString display;
        QString summary;
        QStringList bodyLines;
        std::optional<QString> picturePath;
        bool canSave = false;
    };

    void setAvailable(bool available);
    // Runs once the server's capabilities are known (at once when they are).
    void whenReady(std::function<void()> step);
    void sendTrack(const Track &track);
    [[nodiscard]] QString body(const QStringList &lines) const;
    void action(quint32 id, const QString &key);
    void closed(quint32 id);

    std::unique_ptr<DesktopNotifications> m_server;
    std::optional<SettingsProgram::Command> m_settings;
    bool m_available = false;
    bool m_capabilitiesKnown = false;
    QStringList m_capabilities;
    std::vector<std::function<void()>> m_waiting;
    // The title notification on screen, and the next one while the server has not answered.
    quint32 m_trackId = 0;
    bool m_trackInFlight = false;
    std::optional<Track> m_nextTrack;
    // Ours: the title notifications by id with their titles' display text, and the plain ones.
    QHash<quint32, QString> m_trackTexts;
    QSet<quint32> m_plainIds;
};
