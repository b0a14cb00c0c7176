#pragma once

// What the model uses of the desktop's notifications: set-up, the title notification with its
// "save song" action, plain notifications, and the two callbacks of the user's answers.
//
// This class itself posts nothing and reports no permission; the desktop's notifier derives
// from it.

#include "VelumoraCore/Station.h"
#include "VelumoraCore/TrackInfo.h"

#include <QString>

#include <functional>
#include <optional>

class Notifier {
public:
    virtual ~Notifier() = default;

    // Registers the "track" category with its "save-song" action and reads the permission.
    virtual void setUp() {}
    // Whether notifications may be shown; false until setUp has asked.
    [[nodiscard]] virtual bool isAllowed() const { return false; }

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
};
