#pragma once

// What the model and the settings use of the desktop's notifications: set-up, the title
// notification with its "save song" action, plain notifications, the two callbacks of the user's
// answers, and whether notifications may be shown (the permission), with the desktop's own
// settings for them where the desktop has a program for that.
//
// This class itself posts nothing and reports the permission as unavailable; the desktop's
// notifier derives from it. Main thread only.

#include "VelumoraCore/Station.h"
#include "VelumoraCore/TrackInfo.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class Notifier : public QObject {
    Q_OBJECT

public:
    enum class Permission { allowed, denied, notAsked, unavailable };
    Q_ENUM(Permission)

    using QObject::QObject;

    // Registers the "track" category with its "save-song" action and reads the permission.
    virtual void setUp() {}
    // Whether notifications may be shown; false until setUp has asked.
    [[nodiscard]] virtual bool isAllowed() const { return false; }

    // What the settings show; unavailable until it is known. Changes are announced by
    // permissionChanged.
    [[nodiscard]] virtual Permission permission() const { return Permission::unavailable; }
    // Reads the permission again; permissionChanged follows when it differs.
    virtual void refresh() {}
    // Asks for the permission where it can be asked for; reads it again after the answer.
    virtual void request() {}
    // Whether this desktop has a program for its notification settings.
    [[nodiscard]] virtual bool canOpenSystemSettings() const { return false; }
    // Starts that program; nothing without one.
    virtual void openSystemSettings() {}

    // Replaces the title notification ("track") with one for this title; nothing when not allowed.
    virtual void postTrack(const TrackInfo &track, const Station &station, const std::optional<QString> &picturePath, bool canSave)
    {
        (void)track, (void)station, (void)picturePath, (void)canSave;
    }
    // A plain notification; nothing when not allowed.
    virtual void post(const QString &title, const QString &body) { (void)title, (void)body; }
    // Withdraws the delivered title notifications.
    virtual void removeTrackNotifications() {}

    // The user chose "save song" on a title notification; the text is the title's display text.
    std::function<void(const QString &display)> onSaveSong;
    // The user opened a notification.
    std::function<void()> onOpen;

Q_SIGNALS:
    void permissionChanged();
};
