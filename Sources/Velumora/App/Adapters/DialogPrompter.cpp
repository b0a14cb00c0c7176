/*
 * Asks the user for files, folders and confirmations with Qt dialogs, each built on the stack for
 * one question. Every method blocks in exec() until the user has answered, so the answer is simply
 * the return value. Backing out is an ordinary result: an empty list, no value, or false.
 */
#include "Velumora/App/Adapters/DialogPrompter.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>

namespace {

// Where a chooser opens: the user's documents, else the home folder.
QString startFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? QDir::homePath() : documents;
}

} // namespace

QStringList DialogPrompter::chooseFiles(const QString &message, const QString &filter, bool several)
{
    QFileDialog dialog(nullptr, message, startFolder(), filter);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // One file or several come back through the same list; with a single choice it holds one
    // entry.
    dialog.setFileMode(several ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

std::optional<QString> DialogPrompter::chooseSaveFile(const QString &suggestedName, const QString &filter, const QString &suffix)
{
    QFileDialog dialog(nullptr, QString(), startFolder(), filter);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // AnyFile lets the user name a file that does not exist yet.
    dialog.setFileMode(QFileDialog::AnyFile);
    // Added only when the typed name has no suffix: with "json", "mix" is returned as "mix.json".
    dialog.setDefaultSuffix(suffix);
    dialog.selectFile(suggestedName);
    // The emptiness check guards first() below, which must not be called on an empty list.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}

std::optional<QString> DialogPrompter::chooseFolder(const QString &message, const QString &accept, const QString &start)
{
    // A start folder that no longer exists is replaced by the home folder.
    QFileDialog dialog(nullptr, message, QDir(start).exists() ? start : QDir::homePath());
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setLabelText(QFileDialog::Accept, accept);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}

void DialogPrompter::alert(const QString &message, const QString &informative)
{
    QMessageBox box;
    box.setWindowModality(Qt::ApplicationModal);
    box.setIcon(QMessageBox::Information);
    box.setText(message);
    box.setInformativeText(informative);
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

bool DialogPrompter::confirm(const QString &message, const QString &informative, const QString &accept, const QString &cancel)
{
    QMessageBox box;
    box.setWindowModality(Qt::ApplicationModal);
    box.setIcon(QMessageBox::Warning);
    box.setText(message);
    box.setInformativeText(informative);
    // The buttons are added with the caller's own words, so the answer is found by comparing the
    // clicked button's pointer, not from the number exec() returns.
    QPushButton *yes = box.addButton(accept, QMessageBox::DestructiveRole);
    QPushButton *no = box.addButton(cancel, QMessageBox::RejectRole);
    // Enter does not replace anything by mistake.
    box.setDefaultButton(no);
    // Escape or closing the window counts as pressing cancel, so the method returns false.
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes;
}
