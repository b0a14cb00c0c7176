/*
 * Works out which actions one station's context menu offers and carries them out. The station is
 * kept as an identifier and looked up through station() at each use, so answers follow the library
 * as it stands. entries() spells out the whole menu from a station and a library, while the
 * property getters answer the same questions singly from the followed model; a rule changed in one
 * has to change in the other. Playing, editing, deleting, copying and opening the site act at
 * once, whereas favourites, filing and artwork go through afterTheMenu().
 */
#include "Velumora/Model/ViewModels/StationMenuItems.h"

#include "Velumora/Model/AppModel.h"
#include "Velumora/Model/AppSheet.h"
#include "Velumora/Model/DragPayload.h"
#include "Velumora/Model/Parts/Navigation.h"
#include "Velumora/Model/Parts/Player.h"
#include "Velumora/Model/Parts/StationLibrary.h"
#include "Velumora/Model/StationDraft.h"
#include "VelumoraCore/Library.h"
#include "VelumoraCore/LibraryFolder.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>

namespace {

// Takes its text in a variable, which the translation tools can't read, so callers wrap each
// literal in QT_TRANSLATE_NOOP to have it collected.
QString translated(const char *key)
{
    return QCoreApplication::translate("Velumora", key);
}

const QString divider = QStringLiteral("—");

} // namespace

StationMenuItems::StationMenuItems(QObject *parent) : QObject(parent) {}

QString StationMenuItems::favoriteTitle(bool inLibrary)
{
    return inLibrary ? translated(QT_TRANSLATE_NOOP("Velumora", "Прибрати з улюблених")) : translated(QT_TRANSLATE_NOOP("Velumora", "Додати в улюблені"));
}

QString StationMenuItems::folderMenuTitle(bool inLibrary)
{
    return inLibrary ? translated(QT_TRANSLATE_NOOP("Velumora", "Перемістити в теку")) : translated(QT_TRANSLATE_NOOP("Velumora", "Додати в теку"));
}

// Depth 0 leaves the name as it is; depth 2 puts eight blanks before it.
QString StationMenuItems::indented(const QString &name, qint64 depth)
{
    return QString(int(depth) * 4, QLatin1Char(' ')) + name;
}

QStringList StationMenuItems::entries(const Station &station, const Library &library)
{
    const bool own = Library::isOwn(station.id);
    const bool held = library.contains(station.id);
    QStringList menu{translated(QT_TRANSLATE_NOOP("Velumora", "Слухати"))};
    // One's own station gets edit and delete in place of the favourites item, whether or not the
    // library holds it.
    if (own)
        menu << translated(QT_TRANSLATE_NOOP("Velumora", "Редагувати…")) << translated(QT_TRANSLATE_NOOP("Velumora", "Видалити станцію…"));
    else
        menu << favoriteTitle(held);
    const QList<Library::FolderEntry> folders = library.folders();
    if (!folders.isEmpty()) {
        menu << folderMenuTitle(held);
        // Only a held station can be taken out of a folder, hence the extra item. A held station
        // with folders Jazz (depth 0) and Bop (depth 1) lists the "no folder" item, the divider,
        // "> Jazz", then Bop with four more blanks after its "> ".
        if (held)
            menu << QStringLiteral("> ") + translated(QT_TRANSLATE_NOOP("Velumora", "Без теки")) << QStringLiteral("> ") + divider;
        for (const Library::FolderEntry &entry : folders)
            menu << QStringLiteral("> ") + indented(entry.folder.name, entry.depth);
    }
    menu << divider << translated(QT_TRANSLATE_NOOP("Velumora", "Вибрати обкладинку…"));
    if (library.artwork.contains(station.id))
        menu << translated(QT_TRANSLATE_NOOP("Velumora", "Прибрати обкладинку"));
    menu << divider;
    if (!station.streams.isEmpty())
        menu << translated(QT_TRANSLATE_NOOP("Velumora", "Скопіювати адресу потоку"));
    if (openableHomepage(station))
        menu << translated(QT_TRANSLATE_NOOP("Velumora", "Відкрити сайт станції"));
    return menu;
}

void StationMenuItems::setModel(AppModel *model)
{
    if (!m_model.follow(model))
        return;
    // The language matters because titles are translated when read, so the view has to read them
    // again.
    m_model.connect({&StationLibrary::treeChanged, &AppModel::languageChanged}, this, &StationMenuItems::changed);
    Q_EMIT modelChanged();
    Q_EMIT changed();
}

void StationMenuItems::setStationID(const QString &id)
{
    if (m_stationID == id)
        return;
    m_stationID = id;
    Q_EMIT stationIDChanged();
    Q_EMIT changed();
}

// A value returned here implies a model, which is why the actions below use m_model without
// checking it again once a station is found.
std::optional<Station> StationMenuItems::station() const
{
    if (!m_model || m_stationID.isEmpty())
        return std::nullopt;
    return m_model->library()->station(m_stationID);
}

bool StationMenuItems::isOwn() const
{
    // Decided by the identifier alone, so it needs no model and no lookup.
    return Library::isOwn(m_stationID);
}

bool StationMenuItems::inLibrary() const
{
    return m_model && m_model->library()->tree().contains(m_stationID);
}

bool StationMenuItems::offersFolders() const
{
    return m_model && !m_model->library()->tree().folders().isEmpty();
}

QVariantList StationMenuItems::folders() const
{
    QVariantList list;
    if (!m_model)
        return list;
    // The id is the text fileInto() takes back to find the folder.
    for (const Library::FolderEntry &entry : m_model->library()->tree().folders())
        list << QVariantMap{{QStringLiteral("id"), entry.folder.id.toString(QUuid::WithoutBraces)},
                            {QStringLiteral("title"), indented(entry.folder.name, entry.depth)}};
    return list;
}

bool StationMenuItems::hasArtwork() const
{
    return m_model && m_model->library()->tree().artwork.contains(m_stationID);
}

bool StationMenuItems::canCopyStream() const
{
    const auto found = station();
    return found && !found->streams.isEmpty();
}

bool StationMenuItems::hasHomepage() const
{
    const auto found = station();
    return found && openableHomepage(*found).has_value();
}

// The one test behind the menu entry, hasHomepage() and openHomepage(), so what is offered and
// what opens can't differ. A file: or mailto: address yields nothing, and neither does http
// without a host.
std::optional<QUrl> StationMenuItems::openableHomepage(const Station &station)
{
    if (!station.homepage || !station.homepage->isValid())
        return std::nullopt;
    const QUrl &site = *station.homepage;
    const QString scheme = site.scheme().toLower();
    if ((scheme != QLatin1String("http") && scheme != QLatin1String("https")) || site.host().isEmpty())
        return std::nullopt;
    return site;
}

void StationMenuItems::play()
{
    if (const auto found = station())
        m_model->player()->play(*found);
}

void StationMenuItems::edit()
{
    // Ownership is checked here too, since QML can call this whatever the menu shows.
    if (const auto found = station(); found && isOwn())
        m_model->navigation()->setSheet(AppSheet::editor(StationDraft::editing(*found)));
}

void StationMenuItems::remove()
{
    // Nothing is deleted here; the station is only handed to the navigation as the pending
    // removal.
    if (const auto found = station(); found && isOwn())
        m_model->navigation()->setPendingRemoval(*found);
}

// Runs the action once control is back in the event loop, after the menu's own handler has
// returned. The timer hangs on the model and not on this object, so the action still runs if the
// menu's items are destroyed meanwhile, and is dropped if the model goes first. For that reason an
// action has to capture values and never this object.
void StationMenuItems::afterTheMenu(std::function<void(AppModel &)> action)
{
    if (!m_model)
        return;
    QTimer::singleShot(0, m_model.get(), [model = QPointer<AppModel>(m_model.get()), action = std::move(action)] {
        if (model)
            action(*model);
    });
}

void StationMenuItems::toggleFavorite()
{
    // The station is copied into the action, so a stationID changed before it runs doesn't
    // redirect it.
    if (const auto found = station())
        afterTheMenu([station = *found](AppModel &model) { model.library()->toggleFavorite(station); });
}

void StationMenuItems::fileInto(const QString &folder)
{
    if (!m_model || m_stationID.isEmpty())
        return;
    // No target stands for the top level. Text that isn't a UUID ends the call instead, as it
    // would otherwise file the station at the top level by mistake.
    std::optional<QUuid> target;
    if (!folder.isEmpty()) {
        target = LibraryFolder::parseUuid(folder);
        if (!target)
            return;
    }
    afterTheMenu([payload = DragPayload::stationText(m_stationID), target](AppModel &model) {
        model.library()->drop({payload}, target, std::nullopt);
    });
}

void StationMenuItems::chooseArtwork()
{
    if (const auto found = station())
        afterTheMenu([station = *found](AppModel &model) { model.library()->chooseArtwork(station); });
}

void StationMenuItems::removeArtwork()
{
    if (const auto found = station())
        afterTheMenu([station = *found](AppModel &model) { model.library()->removeArtwork(station); });
}

void StationMenuItems::copyStreamAddress()
{
    const auto found = station();
    if (!found || found->streams.isEmpty())
        return;
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    // Fully encoded, so a blank in the address stays %20 and the text can be pasted as one piece.
    clipboard->setText(found->streams.first().toString(QUrl::FullyEncoded));
}

void StationMenuItems::openHomepage()
{
    const auto found = station();
    if (!found)
        return;
    // Tested again before the address leaves the program, because openUrl() passes other schemes
    // to whatever application the system has registered for them.
    if (const auto site = openableHomepage(*found))
        QDesktopServices::openUrl(*site);
}
