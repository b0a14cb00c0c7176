#pragma once

// What the model's actions ask the user: files to open, a file to save or a folder, a message to
// read and a yes-or-no question. Each call is modal: it returns once the user has answered.
//
// This class itself asks nothing: it chooses no file, shows nothing and answers every question
// with no. The program's dialogs derive from it (DialogPrompter); tests give their own answers.

#include <QString>
#include <QStringList>

#include <optional>

class Prompter {
public:
    virtual ~Prompter() = default;

    // Local paths of existing files, in the order the user gave them; empty when cancelled.
    // The filter is a name filter of the form "Плейлисти (*.m3u *.pls)"; several allows more
    // than one file.
    [[nodiscard]] virtual QStringList chooseFiles(const QString &message, const QString &filter, bool several)
    {
        (void)message, (void)filter, (void)several;
        return {};
    }
    // The local path to write, none when cancelled. The suffix (without the dot) is added to a
    // name the user typed without it.
    [[nodiscard]] virtual std::optional<QString> chooseSaveFile(const QString &suggestedName, const QString &filter,
                                                                const QString &suffix)
    {
        (void)suggestedName, (void)filter, (void)suffix;
        return std::nullopt;
    }
    // The local path of an existing folder (one the user may make in the chooser), starting in
    // `start`; none when cancelled. `accept` names the button that chooses.
    [[nodiscard]] virtual std::optional<QString> chooseFolder(const QString &message, const QString &accept, const QString &start)
    {
        (void)message, (void)accept, (void)start;
        return std::nullopt;
    }
    // A message with one button to close it.
    virtual void alert(const QString &message, const QString &informative) { (void)message, (void)informative; }
    // A question whose first button does something that cannot be undone; true only for it.
    [[nodiscard]] virtual bool confirm(const QString &message, const QString &informative, const QString &accept,
                                       const QString &cancel)
    {
        (void)message, (void)informative, (void)accept, (void)cancel;
        return false;
    }
};
