/*
 * Builds a small library through the model, lets the store save it, and reads it back for
 * comparison. The steps depend on their order: the old favourites are set before the model exists,
 * the edits come next, and the event loop then turns long enough for the delayed save. The verdict
 * needs both an equal library and a picture that loads.
 */
#include "Velumora/App/SelfTests/LibraryProbe.h"

#include "Velumora/App/SelfTests/ProbeSettings.h"
#include "Velumora/Model/AppModel.h"
#include "Velumora/Model/LibraryStore.h"
#include "Velumora/Model/Parts/StationLibrary.h"
#include "VelumoraCore/Library.h"

#include <QColor>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QImage>

#include <algorithm>

namespace {

// Two texts a and b give ["a", "b"]; an empty list gives [].
QString quotedList(const QStringList &texts)
{
    QStringList quoted;
    for (const QString &text : texts)
        quoted << QLatin1Char('"') + text + QLatin1Char('"');
    return QLatin1Char('[') + quoted.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// processEvents may return as soon as nothing is pending, so it is repeated until the deadline.
// Each call is given the time left, held to 1…50 ms: 800 ms left gives 50, 20 left gives 20.
void turn(int ms)
{
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, int(std::clamp<qint64>(deadline.remainingTime(), 1, 50)));
}

} // namespace

int LibraryProbe::run(const QString &folder, const StationCatalog &catalog, QTextStream &out)
{
    const std::unique_ptr<ProbeSettings> settings = ProbeSettings::make(QStringLiteral("velumora.probe-library"), out);
    if (!settings)
        return 1;
    // These must be in the settings before the model is made, because its library is printed as
    // "Migrated" straight afterwards.
    settings->defaults()->set(QStringLiteral("favoriteStationIDs"),
                              QStringList{QLatin1String(firstFavorite), QLatin1String(secondFavorite)});
    const QString path = QDir(folder).absolutePath();
    auto store = std::make_shared<LibraryStore>(path);
    AppModel model(catalog, settings->defaults(), nullptr, store);
    StationLibrary &library = *model.library();
    out << "Migrated: " << quotedList(library.tree().stationIDs()) << '\n';

    const QUuid evening = library.newFolder();
    library.renameFolder(evening, QString::fromUtf8(folderName));
    Station own;
    // The identifier is kept in own, since the saved record and its artwork are both looked up by
    // it after reading.
    own.id = Library::newOwnID();
    own.name = QString::fromUtf8(stationName);
    own.streams = {QUrl(QStringLiteral("http://stream.example.org/own.mp3"))};
    library.saveOwnStation(own, evening);
    // A catalog without this station skips the move. The comparison still works, as it sets the
    // file against the model and not against a fixed list.
    if (const std::optional<Station> second = model.catalog().station(QLatin1String(secondFavorite)))
        library.move(LibraryNode::ID::station(second->id), evening, 0);
    QImage picture(800, 600, QImage::Format_RGB32);
    picture.fill(QColor(48, 176, 199)); // the desktop's teal
    library.setArtwork(picture, own);
    // The store writes a quiet 0.3 s after the last change.
    turn(800);

    // A second store on the same folder does the reading, so the result comes from what was saved
    // and not from the first store's state.
    const std::optional<Library> read = LibraryStore(path).loadLibrary();
    if (!read) {
        out << "Library FAILED: nothing saved in " << QDir::toNativeSeparators(path) << '\n';
        return 1;
    }
    // Stays null when the file lists no artwork for the station; the report then says "none" and
    // the status is 1.
    QImage back;
    if (const auto file = read->artwork.constFind(own.id); file != read->artwork.constEnd())
        back = store->artwork(*file);

    QStringList folders;
    for (const Library::FolderEntry &entry : read->folders())
        folders << entry.folder.name;
    out << "Saved: " << read->items.size() << " at the top, folders " << quotedList(folders) << ", stations "
        << read->stationIDs().size() << '\n';
    const auto kept = read->stations.constFind(own.id);
    out << "Own station kept: " << (kept != read->stations.constEnd() ? kept->name : QStringLiteral("no")) << ", artwork "
        << (back.isNull() ? QStringLiteral("none") : QStringLiteral("%1\u00D7%2").arg(back.width()).arg(back.height())) << '\n';

    // The file keeps whole seconds only.
    Library compared = *read;
    // A change made at 12:00:05.300 comes back without its 300 ms, and that alone would make the
    // libraries unequal. The model's time is put into a copy, leaving what was read untouched.
    compared.modified = library.tree().modified;
    const bool equal = compared == library.tree();
    out << (equal ? "Library OK" : "Library FAILED: what was read differs") << '\n';
    return equal && !back.isNull() ? 0 : 1;
}
