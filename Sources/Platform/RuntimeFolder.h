#pragma once

// A folder of this user's own inside a folder of the user (the runtime folder, $XDG_RUNTIME_DIR):
// made with mode 0700 when missing; refused when it is a link, not a folder, or another user's;
// closed to others when they could enter it. The program's local socket and its passing files
// (notification pictures) live in such folders, where no other user can put or swap a file.

#include "VelumoraCore/Expected.h"

#include <QString>

struct RuntimeFolder {
    struct Refusal {
        enum class Kind {
            cannotMake,   // mkdir failed
            notOwnFolder, // a link, a file, or a folder of another user
            cannotClose,  // others could enter it and chmod failed
        };
        Kind kind = Kind::cannotMake;
        QString path {};

        bool operator==(const Refusal &) const = default;
        // An English phrase for the log: "cannot make /run/user/1000/velumora".
        [[nodiscard]] QString description() const;
    };

    // The folder `name` inside `parent`, ready for use.
    [[nodiscard]] static Expected<QString, Refusal> prepare(const QString &parent, const QString &name);
    // The user's runtime folder ($XDG_RUNTIME_DIR when it is the user's own, else one Qt makes for
    // the user); empty when there is none.
    [[nodiscard]] static QString standard();
};
