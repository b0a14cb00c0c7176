#pragma once

// The program's data folder and the writing of its files: the library, saved once a burst of
// edits has settled; the other JSON data files, written at once; and the station pictures, square
// PNG files in "Artwork/". Writes are atomic: a failed write leaves the previous file, and is
// logged once (again only after the file was written in between). A file that exists but cannot be read is never overwritten: it is kept
// aside under another name before the first write (see DataFile).
//
// History, library and recordings are the listener's own: the folder is made open to this user
// alone (and an existing one that others could enter is closed to them), and its files too.
//
// Main thread only. Destroying the store writes a library save that is still waiting.

#include "Velumora/Model/DeferredSave.h"
#include "VelumoraCore/DataFile.h"
#include "VelumoraCore/Recording/RecordList.h"
#include "VelumoraCore/JsonError.h"
#include "VelumoraCore/Library.h"

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QJsonValue>
#include <QObject>
#include <QSet>
#include <QString>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

class LibraryStore final : public QObject {
    Q_OBJECT

public:
    // The data files, by their owners.
    static constexpr char libraryFile[] = "Library.json";
    static constexpr char historyFile[] = "History.json";
    static constexpr char listeningFile[] = "Listening.json";
    static constexpr char recordingsFile[] = "Recordings.json";
    static constexpr char scheduleFile[] = "Schedule.json";
    // Written by the Last.fm client itself, through a DataFile on scrobbleQueuePath().
    static constexpr char scrobbleQueueFile[] = "Scrobbles.json";
    static constexpr char artworkFolder[] = "Artwork";

    // The quiet period after the last library change before the library is written.
    static constexpr std::chrono::milliseconds librarySaveDelay{300};

    // The folder is not created here; every write creates it when missing.
    explicit LibraryStore(QString folder = standardFolder(), std::chrono::milliseconds quietPeriod = librarySaveDelay,
                          QObject *parent = nullptr);
    ~LibraryStore() override;

    // The program's data folder (~/.local/share/Velumora).
    [[nodiscard]] static QString standardFolder();
    // A new store on the standard folder.
    [[nodiscard]] static std::unique_ptr<LibraryStore> standard();

    [[nodiscard]] const QString &folder() const { return m_folder; }
    [[nodiscard]] QString scrobbleQueuePath() const;
    // When the data file of that name was last written; none when there is none.
    [[nodiscard]] std::optional<QDateTime> lastWritten(const QString &name) const;

    // English lines for the event log: data files kept aside, and failed writes.
    DataFile::LogHandler onLog;

    // --- reading: none for a missing file, or one that cannot be read or decoded (that one is then
    // kept aside before the first write of its name) ---

    // "Library.json"; a library of a newer version than this program writes counts as unreadable,
    // since writing it back as ours would drop what the newer program stored.
    [[nodiscard]] std::optional<Library> loadLibrary();
    // A data file decoded by decode, a function from the file's JSON value to Expected<T, JsonError>.
    template <typename Decode>
    [[nodiscard]] auto loadJSON(const QString &name, Decode &&decode)
        -> std::optional<typename std::invoke_result_t<Decode, const QJsonValue &>::value_type>;

    // A data file of records decoded one by one (RecordList): none for a missing or unreadable
    // file, and each entry that does not decode skipped with a log line; a file with skipped
    // entries is kept aside before the next write.
    template <typename T, typename Decode>
    [[nodiscard]] QList<T> loadRecords(const QString &name, Decode &&decode);

    // --- writing ---

    // Writes "Library.json" once the quiet period has passed without another save; each save
    // replaces the one waiting. Returns at once.
    void save(const Library &library);
    [[nodiscard]] bool hasPendingSave() const { return m_librarySave.isPending(); }
    // Writes a waiting library save now (the program's end calls it, so no edit is lost).
    void flush();
    // Writes a data file at once, in the shared encoding. A name that is not a single file name
    // in the folder writes nothing.
    void saveJSON(const QJsonValue &value, const QString &name);

    // --- pictures: only under plain picture names (letters, digits, ".", "_" and "-", ending in
    // ".png"); any other name names no file, so nothing is written, read or deleted for it ---

    // Writes the picture under the name, replacing a file of that name, or under a new
    // "<lower-case UUID>.png" without one. The file name, or none when nothing was written.
    [[nodiscard]] std::optional<QString> storeArtwork(const QByteArray &png, const std::optional<QString> &name = std::nullopt);
    // The path of a picture, none for a name that is no plain picture name.
    [[nodiscard]] std::optional<QString> artworkPath(const QString &name) const;
    // The picture, a null image when it is missing, does not load or the name is not plain.
    [[nodiscard]] QImage artwork(const QString &name) const;
    // Deletes a picture file; a missing file or a name that is not plain is ignored.
    void removeArtwork(const QString &name);

    // The image scaled to fill a square of side × side pixels, centred, the overhang of its
    // longer dimension cut off, as PNG. None for an empty image or side.
    [[nodiscard]] static std::optional<QByteArray> squarePNG(const QImage &image, int side);

Q_SIGNALS:
    // A data file was written; the name is relative to the folder ("Library.json", "Artwork/x.png").
    void fileWritten(const QString &name);

private:
    // The file of a name in the folder, made on first use so that it remembers a rejected read;
    // none for a name that is not a single file name.
    DataFile *dataFile(const QString &name);
    bool write(DataFile &file, const QJsonValue &value);
    // Makes the folder open to this user alone, or closes it to others.
    void makeFolder();

    QString m_folder;
    std::map<QString, DataFile> m_files;
    // The data files whose last write failed, so that a failure is logged once.
    QSet<QString> m_failedWrites;
    DeferredSave m_librarySave;
};

template <typename Decode>
auto LibraryStore::loadJSON(const QString &name, Decode &&decode)
    -> std::optional<typename std::invoke_result_t<Decode, const QJsonValue &>::value_type>
{
    DataFile *file = dataFile(name);
    if (!file)
        return std::nullopt;
    auto json = file->readJson();
    if (!json)
        return std::nullopt;
    auto decoded = std::forward<Decode>(decode)(*json);
    if (!decoded) {
        file->reject(decoded.error().message());
        return std::nullopt;
    }
    return std::move(decoded).value();
}

template <typename T, typename Decode>
QList<T> LibraryStore::loadRecords(const QString &name, Decode &&decode)
{
    DataFile *file = dataFile(name);
    if (!file)
        return {};
    return RecordList<T>::read(*file, std::forward<Decode>(decode), [this](const QString &line) {
        if (onLog)
            onLog(line);
    });
}
