#pragma once

// The library actions' questions as the desktop's own dialogs: its file chooser (through the
// desktop portal where there is one) and message boxes, each modal to the whole program.

#include "Velumora/Model/Ports/Prompter.h"

#include <QString>
#include <QStringList>

#include <optional>

class DialogPrompter final : public Prompter {
public:
    [[nodiscard]] QStringList chooseFiles(const QString &message, const QString &filter, bool several) override;
    [[nodiscard]] std::optional<QString> chooseSaveFile(const QString &suggestedName, const QString &filter,
                                                        const QString &suffix) override;
    [[nodiscard]] std::optional<QString> chooseFolder(const QString &message, const QString &accept, const QString &start) override;
    void alert(const QString &message, const QString &informative) override;
    [[nodiscard]] bool confirm(const QString &message, const QString &informative, const QString &accept,
                               const QString &cancel) override;
};
