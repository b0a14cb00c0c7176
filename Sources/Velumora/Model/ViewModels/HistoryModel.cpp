/*
 * Turns the followed model's track history into list rows and tells views which rows went, came or
 * changed. A change of model, history, filter or zone runs refresh, which builds a complete new
 * row list from a copy of the entries and hands both to announce; that method edits m_rows piece
 * by piece between Qt's begin and end calls. A row holds a position in m_tracks, so the two lists
 * have to change in the order announce keeps. Removing and clearing leave the rows alone and ask
 * the listening part; the rows follow when historyChanged leads back to refresh.
 */
#include "Velumora/Model/ViewModels/HistoryModel.h"

#include "Velumora/Model/AppModel.h"
#include "Velumora/Model/Parts/Listening.h"
#include "Velumora/Model/Parts/Player.h"
#include "Velumora/Model/Parts/StationLibrary.h"
#include "Velumora/Model/ViewModels/HistoryDays.h"
#include "VelumoraCore/Metadata/LocalCalendar.h"
#include "VelumoraCore/Metadata/TrackLinks.h"
#include "VelumoraCore/PlaybackState.h"
#include "VelumoraCore/TextFolding.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QSet>

namespace {

QVariantMap stationValue(const Station &station)
{
    return {{QStringLiteral("id"), station.id}, {QStringLiteral("name"), station.name}, {QStringLiteral("tags"), station.tags}};
}

} // namespace

HistoryModel::HistoryModel(QObject *parent) : QAbstractListModel(parent) {}

void HistoryModel::setModel(AppModel *model)
{
    if (!m_model.follow(model))
        return;
    m_model.connect({&Listening::historyChanged}, this, [this] { refresh(true); });
    // A station found again (or gone) in the library changes the rows' pictures and play items.
    m_model.connect({&StationLibrary::treeChanged}, this, [this] {
        if (!m_rows.isEmpty())
            Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1), {StationRole, CanPlayRole});
    });
    m_model.connect({&Player::stateChanged}, this, &HistoryModel::playingChanged);
    // The rows are rebuilt before the signals, so that handlers of modelChanged already read the
    // new model's entries.
    refresh(true);
    Q_EMIT modelChanged();
    Q_EMIT playingChanged();
}

void HistoryModel::setFilter(const QString &filter)
{
    if (filter == m_filter)
        return;
    m_filter = filter;
    refresh(false);
    Q_EMIT filterChanged();
}

void HistoryModel::setTimeZone(const QTimeZone &zone)
{
    m_zone = zone;
    // True makes announce send TimeRole for the rows, whose times shift with the zone even where
    // the day title stays the same.
    refresh(true);
}

bool HistoryModel::playing() const
{
    const AppModel *model = m_model;
    return model && model->player()->state() == PlaybackState::playing;
}

QString HistoryModel::subtitle() const
{
    return QCoreApplication::translate("Velumora", "%n треків", nullptr, int(m_tracks.size()));
}

const QString &HistoryModel::folded(const PlayedTrack &track)
{
    // The text is rebuilt on each call and compared with the cached one, so an entry is folded
    // again only after its text changed, for example when an album was found later. The returned
    // reference points into m_folded and is good until the cache next changes.
    const QString text = HistoryDays::searchText(track);
    auto found = m_folded.find(track.id);
    if (found == m_folded.end() || found->first != text)
        found = m_folded.insert(track.id, {text, TextFolding::fold(text)});
    return found->second;
}

void HistoryModel::refresh(bool historyChanged)
{
    AppModel *model = m_model;
    const TrackHistory empty;
    const TrackHistory &history = model ? model->listening()->history() : empty;
    // The list keeps reading the old entries until their rows are gone.
    QList<PlayedTrack> tracks = history.tracks;
    const std::optional<PlayedTrack> current = history.current();
    const std::optional<QUuid> currentID = current ? std::optional<QUuid>(current->id) : std::nullopt;
    const QTimeZone zone = m_zone.value_or(QTimeZone::systemTimeZone());
    const QLocale locale = model ? model->locale() : QLocale();
    // Stored before announce, because views may call data during its signals and TimeRole reads
    // both the zone and the locale.
    m_shownZone = zone;
    m_locale = locale;
    const QDate today = LocalCalendar::dateOf(model ? model->now() : QDateTime::currentDateTimeUtc(), zone);

    const QStringList words = HistoryDays::words(m_filter);
    const HistoryDays::Grouping grouping = HistoryDays::group(
        tracks, [&](qsizetype i) { return words.isEmpty() || HistoryDays::matches(folded(tracks.at(i)), words); }, zone);
    // The cache keeps only entries the history still holds.
    if (m_folded.size() > tracks.size() + 64) {
        // The 64 spare entries keep this sweep rare: with 100 tracks it runs at 165 cached texts,
        // not at 164.
        QSet<QUuid> ids;
        for (const PlayedTrack &track : std::as_const(tracks))
            ids.insert(track.id);
        for (auto it = m_folded.begin(); it != m_folded.end();)
            it = ids.contains(it.key()) ? std::next(it) : m_folded.erase(it);
    }

    QList<Row> rows;
    for (const HistoryDays::Day &day : grouping.days) {
        const QString title = HistoryDays::dayTitle(day.date, today, locale);
        for (const qsizetype entry : day.entries)
            rows.append(Row{entry, tracks.at(entry).id, title});
    }
    const bool currentChanged = currentID != m_current;
    m_current = currentID;
    m_hiddenDays = grouping.hiddenDays;
    announce(std::move(rows), std::move(tracks), historyChanged);
    // The mark may leave one row and appear on another, so the whole range is announced for this
    // one role.
    if (currentChanged && !m_rows.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1), {OnAirRole});
}

// The old and the new rows are both in history order, so one pass tells the rows that went
// from those that came; anything else (a changed order) resets the list.
void HistoryModel::announce(QList<Row> rows, QList<PlayedTrack> tracks, bool contentChanged)
{
    // For example, with old rows A, B, C and new rows N, A, C, B is removed at position 1, A and C
    // are found in order in the new list, and N is inserted at 0. Both sets are taken before
    // m_rows changes, since the insertions must know which ids were there at the start.
    QSet<QUuid> newIDs;
    for (const Row &row : std::as_const(rows))
        newIDs.insert(row.id);
    QSet<QUuid> oldIDs;
    for (const Row &row : std::as_const(m_rows))
        oldIDs.insert(row.id);

    // Removals first, a run at a time from the end, so that positions hold.
    for (qsizetype end = m_rows.size(); end > 0;) {
        if (newIDs.contains(m_rows.at(end - 1).id)) {
            --end;
            continue;
        }
        qsizetype start = end - 1;
        while (start > 0 && !newIDs.contains(m_rows.at(start - 1).id))
            --start;
        // m_tracks is still the old list here, so the entry positions of the remaining rows stay
        // right while views react to the removal.
        beginRemoveRows({}, int(start), int(end - 1));
        m_rows.remove(start, end - start);
        endRemoveRows();
        end = start;
    }
    // The rows left point into the new entries from here on.
    QHash<QUuid, qsizetype> entryOf;
    for (const Row &row : std::as_const(rows))
        entryOf.insert(row.id, row.entry);
    // No signal is sent between this swap and the rewriting of the positions below, so data never
    // pairs an old position with the new entries.
    m_tracks = std::move(tracks);
    for (Row &row : m_rows)
        row.entry = entryOf.value(row.id);
    // What is left must be in the new order.
    qsizetype j = 0;
    // j only moves forward, so a row that stands before an earlier match is not found and j runs
    // out. With A, B left and B, A new, A is found at 1, B is not found after it, and the list
    // resets.
    for (const Row &row : std::as_const(m_rows)) {
        while (j < rows.size() && rows.at(j).id != row.id)
            ++j;
        if (j == rows.size()) {
            beginResetModel();
            m_rows = std::move(rows);
            endResetModel();
            Q_EMIT rowsChanged();
            return;
        }
        ++j;
    }
    // Insertions in order, then the rows whose content moved on.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (i < m_rows.size() && m_rows.at(i).id == rows.at(i).id)
            continue;
        qsizetype end = i;
        while (end < rows.size() && !oldIDs.contains(rows.at(end).id))
            ++end;
        // An empty run means that a row listed before is not where it belongs. Without this reset
        // i would step back by one and the loop would repeat for ever.
        if (end == i) {
            beginResetModel();
            m_rows = std::move(rows);
            endResetModel();
            Q_EMIT rowsChanged();
            return;
        }
        beginInsertRows({}, int(i), int(end - 1));
        for (qsizetype k = i; k < end; ++k)
            m_rows.insert(k, rows.at(k));
        endInsertRows();
        i = end - 1;
    }
    for (qsizetype i = 0; i < rows.size(); ++i)
        m_rows[i].entry = rows.at(i).entry;
    // Collects neighbouring title changes into one signal. The loop goes one step past the last
    // row to send a run that reaches the end: with the titles of all three rows changed, the
    // signal for 0 to 2 goes out at i = 3.
    qsizetype first = -1;
    for (qsizetype i = 0; i <= rows.size(); ++i) {
        const bool changed = i < rows.size() && m_rows.at(i).dayTitle != rows.at(i).dayTitle;
        if (changed) {
            m_rows[i].dayTitle = rows.at(i).dayTitle;
            if (first < 0)
                first = i;
        } else if (first >= 0) {
            Q_EMIT dataChanged(index(int(first)), index(int(i - 1)), {DayTitleRole});
            first = -1;
        }
    }
    // The entries' own content (an end, details found) may have changed under the same ids.
    if (contentChanged && !m_rows.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1),
                           {TitleRole, SecondLineRole, StationNameRole, TimeRole, CoverRole, RecognizedRole, StationRole, CanPlayRole});
    // Sent even when no row changed, because total, subtitle and hiddenDays notify through it and
    // can change while the filtered rows stay the same.
    Q_EMIT rowsChanged();
}

int HistoryModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant HistoryModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows.at(index.row());
    const PlayedTrack &track = m_tracks.at(row.entry);
    switch (role) {
    case IdRole: return track.id.toString(QUuid::WithoutBraces);
    case TitleRole: return track.title;
    case SecondLineRole: return secondLine(track);
    case StationNameRole: return track.stationName;
    case TimeRole: return m_locale.toString(track.started.toTimeZone(m_shownZone).time(), QLocale::ShortFormat);
    case CoverRole:
        return track.details && track.details->artwork ? track.details->artwork->toString() : QString();
    case RecognizedRole: return track.source == PlayedTrack::Source::shazam;
    case OnAirRole: return !track.ended && m_current == track.id;
    case DayTitleRole: return row.dayTitle;
    // Looked up in the library at each call, which is why treeChanged announces this role and the
    // next.
    case StationRole: return stationValue(stationOf(track, m_model));
    case CanPlayRole: return !stationOf(track, m_model).streams.isEmpty();
    default: return {};
    }
}

QHash<int, QByteArray> HistoryModel::roleNames() const
{
    return {{IdRole, "trackID"},
            {TitleRole, "title"},
            {SecondLineRole, "secondLine"},
            {StationNameRole, "stationName"},
            {TimeRole, "time"},
            {CoverRole, "cover"},
            {RecognizedRole, "recognized"},
            {OnAirRole, "onAir"},
            {DayTitleRole, "dayTitle"},
            {StationRole, "station"},
            {CanPlayRole, "canPlay"}};
}

QList<QUuid> HistoryModel::shownIDs() const
{
    QList<QUuid> ids;
    for (const Row &row : m_rows)
        ids.append(row.id);
    return ids;
}

Station HistoryModel::stationOf(const PlayedTrack &track, const AppModel *model)
{
    if (model)
        if (std::optional<Station> known = model->library()->station(track.stationID))
            return *known;
    // Reached without a model or when the library does not know the station. Just the id and the
    // name are filled, so playStation finds no streams to play.
    Station bare;
    bare.id = track.stationID;
    bare.name = track.stationName;
    return bare;
}

QString HistoryModel::secondLine(const PlayedTrack &track)
{
    QStringList parts;
    if (track.artist)
        parts.append(*track.artist);
    if (track.details && track.details->album)
        parts.append(*track.details->album);
    return parts.join(QStringLiteral(" · "));
}

const PlayedTrack *HistoryModel::track(const QString &id) const
{
    // Text that is no valid UUID gives a null one and ends here. The search covers m_tracks, so
    // entries hidden by the filter are found too. The pointer is good until announce replaces
    // m_tracks.
    const QUuid uuid = QUuid::fromString(id);
    if (uuid.isNull())
        return nullptr;
    for (const PlayedTrack &track : m_tracks)
        if (track.id == uuid)
            return &track;
    return nullptr;
}

void HistoryModel::openAppleMusic(const QString &id) const
{
    if (const PlayedTrack *found = track(id))
        QDesktopServices::openUrl(TrackLinks::appleMusic(found->info(), found->details));
}

void HistoryModel::openSpotify(const QString &id) const
{
    if (const PlayedTrack *found = track(id))
        QDesktopServices::openUrl(TrackLinks::spotify(found->info()));
}

void HistoryModel::openYouTube(const QString &id) const
{
    if (const PlayedTrack *found = track(id))
        QDesktopServices::openUrl(TrackLinks::youTube(found->info()));
}

void HistoryModel::copyTitle(const QString &id) const
{
    const PlayedTrack *found = track(id);
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!found || !clipboard)
        return;
    clipboard->clear();
    clipboard->setText(found->display());
}

void HistoryModel::playStation(const QString &id) const
{
    AppModel *model = m_model;
    const PlayedTrack *found = track(id);
    if (!model || !found)
        return;
    // Resolved at the click and not taken from the row, so the streams are the library's present
    // ones.
    const Station station = stationOf(*found, model);
    if (!station.streams.isEmpty())
        model->player()->play(station);
}

void HistoryModel::remove(const QString &id) const
{
    const QUuid uuid = QUuid::fromString(id);
    if (AppModel *model = m_model; model && !uuid.isNull())
        model->listening()->removeFromHistory({uuid});
}

void HistoryModel::clearAll() const
{
    // The filter plays no part here: the request is for the whole history, not for the rows shown.
    if (AppModel *model = m_model)
        model->listening()->clearHistory();
}
