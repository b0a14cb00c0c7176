/*
 * Builds a temporary folder with one JSON settings file in it and opens UserDefaults on that file.
 * All four factories end in the copying() that takes no stream; the others add an empty source or
 * the printed failure.
 */
#include "Velumora/App/SelfTests/ProbeSettings.h"

#include <QDir>
#include <QFile>

std::unique_ptr<ProbeSettings> ProbeSettings::make(const QString &suite)
{
    return copying(suite, QString());
}

std::unique_ptr<ProbeSettings> ProbeSettings::make(const QString &suite, QTextStream &out)
{
    return copying(suite, QString(), out);
}

std::unique_ptr<ProbeSettings> ProbeSettings::copying(const QString &suite, const QString &from, QTextStream &out)
{
    std::unique_ptr<ProbeSettings> made = copying(suite, from);
    if (!made)
        out << cannotOpen << '\n';
    return made;
}

std::unique_ptr<ProbeSettings> ProbeSettings::copying(const QString &suite, const QString &from)
{
    // An empty JSON object, kept when there is no source or it cannot be opened.
    QByteArray start = "{}";
    if (!from.isEmpty()) {
        QFile original(from);
        if (original.open(QIODevice::ReadOnly))
            start = original.readAll();
    }
    std::unique_ptr<ProbeSettings> made(new ProbeSettings());
    if (!made->m_folder.isValid())
        return nullptr;
    const QString path = made->m_folder.filePath(suite + QStringLiteral(".json"));
    // The suite must be writable, or what the test changes would silently go nowhere.
    QFile probe(path);
    // A short write counts as failure too, since a cut-off file would not hold the settings
    // copied.
    if (!probe.open(QIODevice::WriteOnly) || probe.write(start) != start.size())
        return nullptr;
    // Closed before UserDefaults opens the same path, so the buffered bytes are in the file by
    // then.
    probe.close();
    made->m_defaults = std::make_shared<UserDefaults>(path);
    return made;
}

QString ProbeSettings::folder(const QString &name) const
{
    const QString path = m_folder.filePath(name);
    return QDir().mkpath(path) ? path : QString();
}
