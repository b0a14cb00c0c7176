#pragma once

// What playback is doing: the state the engine reports (never paused: only the player pauses)
// and the player's state as the interface shows it.

#include <QObject>
#include <QString>

class PlaybackState {
    Q_GADGET
    Q_PROPERTY(Case kind READ kind)
    Q_PROPERTY(QString message READ message)
    Q_PROPERTY(bool isActive READ isActive)

public:
    enum Case : quint8 { stopped, connecting, buffering, playing, paused, failed };
    Q_ENUM(Case)

    PlaybackState(Case value = stopped) : m_case(value) {}
    // The engine gave up; the message is what the interface shows.
    [[nodiscard]] static PlaybackState failure(const QString &message);

    [[nodiscard]] Case kind() const { return m_case; }
    // The user-facing message of a failure; empty otherwise.
    [[nodiscard]] const QString &message() const { return m_message; }
    // "playing", "failed(\"message\")": for logs and test traces.
    [[nodiscard]] QString name() const;
    // Connecting, buffering and playing: whether playback is under way.
    [[nodiscard]] bool isActive() const { return m_case == connecting || m_case == buffering || m_case == playing; }

    bool operator==(const PlaybackState &) const = default;

private:
    Case m_case;
    QString m_message;
};
