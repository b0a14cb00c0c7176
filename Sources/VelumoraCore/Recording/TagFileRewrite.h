#pragma once

// A file rewritten whole by a tag writer: the new bytes go to a hidden temporary file in the same
// folder ("." + a new UUID + ".tmp", with the file's permissions), which replaces the file by a
// rename once everything is written. On every failure, and when the rewrite is dropped before
// commit(), the temporary file is removed and the file stays as it was, so a full disk or a
// read-only folder never leaves a half-written recording or a stray temporary file.

#include "VelumoraCore/Expected.h"
#include "VelumoraCore/Recording/TagError.h"

#include <QByteArray>
#include <QFile>
#include <QString>

class TagFileRewrite {
public:
    explicit TagFileRewrite(const QString &path);
    ~TagFileRewrite();
    TagFileRewrite(const TagFileRewrite &) = delete;
    TagFileRewrite &operator=(const TagFileRewrite &) = delete;

    // Creates the temporary file.
    [[nodiscard]] Expected<void, TagFileError> open();
    [[nodiscard]] Expected<void, TagFileError> write(const QByteArray &bytes);
    // Copies the source's bytes in [from, to) in reads of at most 1 MiB; a read that returns
    // nothing ends the copy early.
    [[nodiscard]] Expected<void, TagFileError> copy(QFile &source, qint64 from, qint64 to);
    // Closes the temporary file and renames it over the file.
    [[nodiscard]] Expected<void, TagFileError> commit();

    // The system's error of a file the writers read, as a failure.
    [[nodiscard]] static TagFileError failure(const QFileDevice &file);

private:
    [[nodiscard]] Expected<void, TagFileError> failed(const QString &message);
    void discard();

    // The file itself, through any symbolic link, so that a link stays a link.
    QString m_path;
    QFile m_temporary;
    bool m_committed = false;
};
