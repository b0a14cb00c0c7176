#pragma once

// A request from a widget button to the application. Besides the command file, a command can
// come as an address of the program's own scheme: velumora://toggle, velumora://play?station=ID.
// A command carries at most a station identifier; the application looks the station up by it
// and never builds one from what the address says.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <optional>

struct WidgetCommand {
    // What the application is asked to do; the names are the texts of the command's forms.
    enum class Action { toggle, play, next, previous, open };

    QUuid id;
    Action action = Action::toggle;
    std::optional<QString> station;
    QDateTime date;

    // The program's URL scheme.
    static constexpr char scheme[] = "velumora";

    [[nodiscard]] static QString actionName(Action action);
    // The action named exactly by `name` (lower case), if any.
    [[nodiscard]] static std::optional<Action> actionNamed(const QString &name);

    // The command an address of the program's scheme stands for: the action from the host (any
    // case), the station from the first query item named exactly "station", which play needs and
    // the others drop. No command for any other address. A fresh identifier and the current time.
    [[nodiscard]] static std::optional<WidgetCommand> fromUrl(const QUrl &url);

    // The address of this command: velumora://<action>, with ?station=<identifier> whenever a
    // station is set (even an empty one), encoded so that reading it back gives the same text.
    [[nodiscard]] QUrl url() const;

    // Whether a command dated so is still to be carried out at `now`: from 2 s ahead (clocks of
    // two processes read a moment apart) to less than 15 s old. An older tap is not replayed.
    [[nodiscard]] bool isFresh(const QDateTime &now) const;

    // The command file's text: compact JSON, the identifier in upper case, the date as seconds
    // since 1 January 2001 UTC, no station member when there is none.
    [[nodiscard]] QByteArray encoded() const;
    // None for text that is no JSON object or a required member missing, null or of the wrong type.
    [[nodiscard]] static std::optional<WidgetCommand> decode(const QByteArray &bytes);

    bool operator==(const WidgetCommand &) const = default;
};
