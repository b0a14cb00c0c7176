/*
 * Keeps a fixed table of menu rows beside a list of their changing states, matched by row number.
 * The states are computed from the model by one static function; model signals lead to a
 * recomputation that announces the rows that differ. Views read the kept states through data(),
 * while direct questions about a command compute its state afresh. Triggering goes through that
 * same fresh check, then either emits a signal, opens a page, or hands the command to the model's
 * parts. The table, the state function and the two dispatching switches have to agree on the set
 * of commands.
 */
#include "Velumora/App/Shell/MenuCommands.h"

#include "Velumora/Model/AppModel.h"
#include "Velumora/Model/AppSheet.h"
#include "Velumora/Model/Parts/Navigation.h"
#include "Velumora/Model/Parts/Player.h"
#include "Velumora/Model/Parts/Recognition.h"
#include "Velumora/Model/Parts/Recording.h"
#include "Velumora/Model/Parts/StationLibrary.h"
#include "Velumora/Model/Parts/SystemActions.h"
#include "Velumora/Model/StationDraft.h"
#include "VelumoraCore/PlaybackState.h"
#include "VelumoraCore/Updates/SiteLinks.h"

#include <QCoreApplication>
#include <QDesktopServices>

namespace {

// The key is the Ukrainian source text itself, so a text with no installed translation comes back
// in Ukrainian. The QT_TRANSLATE_NOOP around each literal lets Qt's extraction tool find it, since
// a variable key would be invisible to it.
QString translated(const char *key)
{
    return QCoreApplication::translate("Velumora", key);
}

// A menu bar title whose English is title-cased, unlike the same words on a button.
struct MenuText {
    const char *source;
    const char *comment;
};

// QT_TRANSLATE_NOOP3 expands to a braced pair of text and comment, which selects this overload.
// The comment is part of the lookup, so changing "menu" at a call loses the existing translation
// of that title.
QString translated(MenuText text)
{
    return QCoreApplication::translate("Velumora", text.source, text.comment);
}

} // namespace

MenuCommands::MenuCommands(QObject *parent) : QAbstractListModel(parent)
{
    // Fills one state per table row before any view can ask. rowCount() counts the table, not this
    // list, so data() relies on both having the same length from the start.
    for (const Entry &entry : entries())
        m_states.append(stateOf(entry.command, nullptr));
}

const QList<MenuCommands::Entry> &MenuCommands::entries()
{
    // The order here is the order on screen, and the position is the model's row. The separator
    // command occurs several times, so a command alone does not identify a row. The third value
    // puts a row in the tray as well; separators carry their own, so a group shown there keeps its
    // dividing line.
    static const QList<Entry> table = {
        {about, appMenu},
        {settings, appMenu},
        {separator, appMenu},
        {quit, appMenu, true},
        {openURL, fileMenu},
        {newStation, fileMenu},
        {newFolder, fileMenu},
        {separator, fileMenu},
        {importPlaylists, fileMenu},
        {importOtherPlayer, fileMenu},
        {exportFavorites, fileMenu},
        {separator, fileMenu},
        {saveBackup, fileMenu},
        {restoreBackup, fileMenu},
        {playPause, playbackMenu, true},
        {nextStation, playbackMenu, true},
        {previousStation, playbackMenu, true},
        {randomStation, playbackMenu, true},
        {separator, playbackMenu, true},
        {favorite, playbackMenu, true},
        {copyTrack, playbackMenu, true},
        {separator, playbackMenu, true},
        {record, playbackMenu, true},
        {saveSong, playbackMenu, true},
        {recognize, playbackMenu, true},
        {separator, playbackMenu},
        {sleepTimer, playbackMenu},
        {equalizer, playbackMenu},
        {output, playbackMenu},
        {separator, playbackMenu},
        {eventLog, playbackMenu},
        {productPage, helpMenu},
    };
    return table;
}

// Works without a model: the flags below become false, and each later use of the model is guarded
// by a null test or by one of them. A command that gives only a title is shown and enabled by
// default.
MenuCommands::State MenuCommands::stateOf(Command command, const AppModel *model)
{
    // True only with a model, so a case that tests this first may dereference the model without
    // another null check.
    const bool current = model && model->player()->currentStation().has_value();
    const bool hasStations = model && !model->library()->tree().stationIDs().isEmpty();
    switch (command) {
    case about: return {translated(QT_TRANSLATE_NOOP("Velumora", "Про Velumora"))};
    case settings: return {translated(QT_TRANSLATE_NOOP("Velumora", "Налаштування…"))};
    case openURL: return {translated(QT_TRANSLATE_NOOP("Velumora", "Відкрити URL…"))};
    case newStation: return {translated(QT_TRANSLATE_NOOP("Velumora", "Нова станція…"))};
    case newFolder: return {translated(QT_TRANSLATE_NOOP("Velumora", "Нова тека"))};
    case importPlaylists: return {translated(QT_TRANSLATE_NOOP("Velumora", "Імпортувати плейлист…"))};
    // That player's folder never exists here, so its library files are chosen by hand.
    case importOtherPlayer: return {translated(QT_TRANSLATE_NOOP("Velumora", "Імпортувати з BlarevonMac"))};
    case exportFavorites: return {translated(QT_TRANSLATE_NOOP("Velumora", "Експортувати улюблені в M3U…"))};
    case saveBackup: return {translated(QT_TRANSLATE_NOOP("Velumora", "Зберегти резервну копію…"))};
    case restoreBackup: return {translated(QT_TRANSLATE_NOOP("Velumora", "Відновити з резервної копії…"))};
    case productPage: return {translated(QT_TRANSLATE_NOOP("Velumora", "Сторінка Velumora в інтернеті"))};
    case playPause: {
        const bool active = model && model->player()->state().isActive();
        // Play is possible without a current station if the catalog has featured ones. With no
        // station and one featured entry, the row reads "Слухати" and is enabled; with neither, it
        // is disabled.
        const bool playable = current || (model && !model->catalog().featured().isEmpty());
        return {active ? translated(QT_TRANSLATE_NOOP("Velumora", "Пауза")) : translated(QT_TRANSLATE_NOOP("Velumora", "Слухати")), true, playable};
    }
    case nextStation: return {translated(QT_TRANSLATE_NOOP("Velumora", "Наступна станція")), true, hasStations};
    case previousStation: return {translated(QT_TRANSLATE_NOOP("Velumora", "Попередня станція")), true, hasStations};
    case randomStation: return {translated(QT_TRANSLATE_NOOP("Velumora", "Випадкова станція"))};
    case favorite: {
        const bool inLibrary = current && model->library()->tree().contains(model->player()->currentStation()->id);
        // The same flag serves as shown and enabled, so without a current station the row
        // disappears instead of turning grey.
        return {inLibrary ? translated(QT_TRANSLATE_NOOP("Velumora", "Прибрати з улюблених")) : translated(QT_TRANSLATE_NOOP("Velumora", "Додати в улюблені")), current, current};
    }
    case copyTrack: return {translated(QT_TRANSLATE_NOOP3("Velumora", "Скопіювати назву треку", "menu")), true, model && model->player()->track().has_value()};
    case record: {
        const bool recording = model && model->recording()->isRecording();
        return {recording ? translated(QT_TRANSLATE_NOOP3("Velumora", "Зупинити запис", "menu")) : translated(QT_TRANSLATE_NOOP3("Velumora", "Записувати ефір", "menu")),
                true, current};
    }
    case saveSong: {
        // A song is cut from the live stream; not while a continuous recording or another save runs.
        const bool can = current && model->recording()->recorder() && model->recording()->canSaveSong();
        // The recorder is tested before canSaveSong(), and the whole chain stops early when no
        // station is current.
        return {translated(QT_TRANSLATE_NOOP3("Velumora", "Зберегти цю пісню", "menu")), true, can};
    }
    case recognize: {
        // A missing model counts as stopped, which falls outside the three live kinds and so
        // disables the command.
        const auto kind = model ? model->player()->state().kind() : PlaybackState::stopped;
        const bool live = kind == PlaybackState::connecting || kind == PlaybackState::buffering || kind == PlaybackState::playing;
        return {translated(QT_TRANSLATE_NOOP3("Velumora", "Що це за пісня?", "menu")), true, live};
    }
    case sleepTimer: return {translated(QT_TRANSLATE_NOOP3("Velumora", "Таймер сну", "menu"))};
    case equalizer: return {translated(QT_TRANSLATE_NOOP("Velumora", "Еквалайзер"))};
    case output: return {translated(QT_TRANSLATE_NOOP("Velumora", "Вихід звуку"))};
    case eventLog: return {translated(QT_TRANSLATE_NOOP("Velumora", "Журнал подій"))};
    case quit: return {translated(QT_TRANSLATE_NOOP("Velumora", "Вийти з Velumora"))};
    // An empty title, yet shown and enabled by default. That is why trigger() has to turn
    // separators away by name.
    case separator: return {};
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler that
    // checks enum switches can point out a newly added command.
    return {};
}

// Depends on the command alone, never on the model or language, so refresh() has no need to
// announce the shortcut role.
QString MenuCommands::shortcutOf(Command command)
{
    // Ctrl for Command; Ctrl+Alt+arrows and Ctrl+Alt+L belong to the desktop.
    switch (command) {
    case settings: return QStringLiteral("Ctrl+,");
    case openURL: return QStringLiteral("Ctrl+L");
    case newStation: return QStringLiteral("Ctrl+N");
    case newFolder: return QStringLiteral("Ctrl+Shift+N");
    case importPlaylists: return QStringLiteral("Ctrl+Shift+I");
    case nextStation: return QStringLiteral("Ctrl+]");
    case previousStation: return QStringLiteral("Ctrl+[");
    case copyTrack: return QStringLiteral("Ctrl+Shift+C");
    case record: return QStringLiteral("Ctrl+Shift+R");
    case saveSong: return QStringLiteral("Ctrl+S");
    case recognize: return QStringLiteral("Ctrl+Alt+I");
    case eventLog: return QStringLiteral("Ctrl+Shift+L");
    case quit: return QStringLiteral("Ctrl+Q");
    default: return {};
    }
}

void MenuCommands::setModel(AppModel *model)
{
    // A false answer from follow() ends the call here, with no new connections, no refresh and no
    // modelChanged.
    if (!m_model.follow(model))
        return;
    // These signals cover what the states are computed from here: station, playback, library,
    // track and recording. The language is among them because titles are translated when a state
    // is made, not when it is read.
    m_model.connect({&Player::currentStationChanged, &Player::stateChanged, &StationLibrary::treeChanged,
                     &Player::trackChanged, &Recording::recordingStatusChanged, &AppModel::languageChanged},
                    this, &MenuCommands::refresh);
    // Runs before modelChanged, so whoever handles that signal already finds the rows computed for
    // the new model.
    refresh();
    Q_EMIT modelChanged();
}

int MenuCommands::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(entries().size());
}

QVariant MenuCommands::data(const QModelIndex &index, int role) const
{
    // Refuses an invalid index, one from another model, one out of range, or one with a parent, so
    // the two at() calls below stay within their lists.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Entry &entry = entries().at(index.row());
    const State &state = m_states.at(index.row());
    switch (role) {
    case CommandRole: return int(entry.command);
    case MenuRole: return int(entry.menu);
    case Qt::DisplayRole:
    case TitleRole: return state.title;
    case ShortcutRole: return shortcutOf(entry.command);
    case ShownRole: return state.shown;
    case EnabledRole: return state.enabled;
    case IsSeparatorRole: return entry.command == separator;
    // The same three commands as in submenuOf(); a new submenu has to be added to both.
    case IsSubmenuRole: return entry.command == sleepTimer || entry.command == equalizer || entry.command == output;
    case InTrayRole: return entry.inTray;
    case ToolTipRole: return state.toolTip;
    default: return {};
    }
}

// These names are what QML delegates bind to, so renaming one breaks them at run time, not at
// compile time. The base class's names are not merged in, so the display role has no name in QML.
QHash<int, QByteArray> MenuCommands::roleNames() const
{
    return {{CommandRole, "command"}, {MenuRole, "menu"},       {TitleRole, "title"},         {ShortcutRole, "shortcut"}, {ShownRole, "shown"},
            {EnabledRole, "enabled"}, {IsSeparatorRole, "isSeparator"}, {IsSubmenuRole, "isSubmenu"}, {InTrayRole, "inTray"},
            {ToolTipRole, "toolTip"}};
}

// Computes the state anew instead of reading m_states, which is ordered by row and holds what the
// last refresh() saw.
bool MenuCommands::isEnabled(Command command) const
{
    const State state = stateOf(command, m_model);
    return state.shown && state.enabled;
}

QString MenuCommands::title(Command command) const
{
    return stateOf(command, m_model).title;
}

QString MenuCommands::submenuOf(Command command)
{
    switch (command) {
    case sleepTimer: return QStringLiteral("sleepTimer");
    case equalizer: return QStringLiteral("equalizer");
    case output: return QStringLiteral("output");
    default: return {};
    }
}

// Checks the state again at the moment of the call, since a shortcut or an open menu may act on a
// row whose state has changed since it was drawn.
bool MenuCommands::trigger(Command command)
{
    if (command == separator || !isEnabled(command))
        return false;
    switch (command) {
    case about: Q_EMIT aboutRequested(); return true;
    case settings: Q_EMIT settingsRequested(); return true;
    case eventLog: Q_EMIT eventLogRequested(); return true;
    case quit:
        // Emitted first, so directly connected receivers run before the application is told to
        // quit.
        Q_EMIT quitRequested();
        QCoreApplication::quit();
        return true;
    // Needs no model, and passes on whether the desktop accepted the request to open the page.
    case productPage: return QDesktopServices::openUrl(SiteLinks::appPage(SiteLinks::currentLanguage()));
    default: break;
    }
    // The commands above work without a model; from here on one is required, because perform()
    // takes it by reference.
    if (!m_model)
        return false;
    // What these make is seen in the main window.
    if (command == openURL || command == newStation || command == newFolder)
        Q_EMIT mainWindowRequested();
    // The three submenu commands are enabled and get this far, but perform() answers false for
    // them.
    return perform(command, *m_model);
}

// True means that the operation was called, not that it succeeded: results of the model's calls
// are not examined.
bool MenuCommands::perform(Command command, AppModel &model)
{
    switch (command) {
    case openURL: model.navigation()->setSheet(AppSheet::openURLSheet()); return true;
    // An empty draft opens the editor for a station that does not exist yet.
    case newStation: model.navigation()->setSheet(AppSheet::editor(StationDraft())); return true;
    case newFolder: model.library()->newFolder(); return true;
    case importPlaylists: model.library()->importPlaylists(); return true;
    case importOtherPlayer: model.library()->importBlarevonMac(); return true;
    case exportFavorites: model.library()->exportFavorites(); return true;
    case saveBackup: model.library()->saveBackup(); return true;
    case restoreBackup: model.library()->restoreBackup(); return true;
    case playPause: model.player()->togglePlayPause(); return true;
    case nextStation: model.systemActions()->stepStation(true); return true;
    case previousStation: model.systemActions()->stepStation(false); return true;
    case randomStation: model.player()->playRandomStation(); return true;
    case favorite: {
        // Guards the dereference below within this function, without relying on the caller having
        // checked that the command is enabled.
        if (!model.player()->currentStation())
            return false;
        // A copy: the edit may replace the current station.
        const Station station = *model.player()->currentStation();
        model.library()->toggleFavorite(station);
        return true;
    }
    case copyTrack: model.copyTrack(); return true;
    case record: model.recording()->toggleRecording(); return true;
    case saveSong: model.recording()->saveCurrentSong(); return true;
    case recognize: model.recognition()->recognizeSong(true); return true;
    // Named one by one instead of under a default, so that a new command left out of this switch
    // can be warned about.
    case about:
    case settings:
    case productPage:
    case sleepTimer:
    case equalizer:
    case output:
    case eventLog:
    case quit:
    case separator: return false;
    }
    return false;
}

void MenuCommands::refresh()
{
    for (qsizetype i = 0; i < entries().size(); ++i) {
        const State state = stateOf(entries().at(i).command, m_model);
        // An unchanged row stays silent. Going from connecting to playing leaves the recognize row
        // enabled with the same title, so it sends nothing; a language change alters the titles
        // but leaves the separators equal.
        if (state == m_states.at(i))
            continue;
        // Stored before the signal, because a view may call data() from within dataChanged and
        // must get the new state.
        m_states[i] = state;
        const QModelIndex at = index(int(i));
        Q_EMIT dataChanged(at, at, {TitleRole, ShownRole, EnabledRole, ToolTipRole, Qt::DisplayRole});
    }
}
