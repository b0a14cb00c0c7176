#pragma once

// What the settings use of the Last.fm connection: where it stands, the scrobbling switch, how
// many tracks wait to be sent, and the three steps the listener takes (connect through the
// browser, cancel that, disconnect).
//
// This class itself stands for a build without Last.fm: unavailable, and every step does nothing.
// The program's Last.fm client derives from it. Main thread only.

#include <QObject>
#include <QString>

class LastFMAccount : public QObject {
    Q_OBJECT

public:
    enum class StateCase { connected, failed, unavailable, disconnected, connecting };
    Q_ENUM(StateCase)

    using QObject::QObject;

    [[nodiscard]] virtual StateCase stateCase() const { return StateCase::unavailable; }
    // The user name when connected; when failed, the fixed Ukrainian text of what went wrong (a
    // key of the translations, translated where it is shown); empty otherwise.
    [[nodiscard]] virtual QString stateText() const { return {}; }
    [[nodiscard]] virtual bool isScrobbling() const { return false; }
    virtual void setIsScrobbling(bool on) { (void)on; }
    [[nodiscard]] virtual int waitingCount() const { return 0; }

    virtual void connect() {}
    virtual void cancelConnect() {}
    virtual void disconnect() {}

Q_SIGNALS:
    void stateChanged();
    void isScrobblingChanged();
    void waitingChanged();
};
