/*
 * Edits a private draft and writes it to the library on save. Setters compare first and signal
 * only real changes, while edits of the address lines go through editStreams, which compares the
 * draft before and after to decide on signals and on dropping the check. The pickers read the same
 * draft and write through the same setters. setModel must come first: it loads the draft and gives
 * the check its tester and the pickers their model.
 */
#include "Velumora/Model/ViewModels/StationEditorModel.h"

#include "Velumora/Model/AppModel.h"
#include "Velumora/Model/AppSheet.h"
#include "Velumora/Model/Parts/Navigation.h"
#include "Velumora/Model/Parts/Player.h"
#include "Velumora/Model/Parts/StationLibrary.h"
#include "Velumora/Model/ViewModels/StationEditorChoices.h"
#include "Velumora/Model/ViewModels/StreamCheck.h"

#include <QCoreApplication>

namespace {

// The address the check is about: canCheck, checkStream, editStreams and adoptedName share this
// choice, so they agree on which line counts.
std::optional<QUrl> firstValid(const StationDraft &draft)
{
    const QList<QUrl> valid = draft.validStreams();
    return valid.isEmpty() ? std::nullopt : std::optional<QUrl>(valid.first());
}

} // namespace

// The pickers receive *this while it is still being built. Their constructors just keep the
// reference and connect a signal, which works because the QObject base and m_draft are already
// complete.
StationEditorModel::StationEditorModel(QObject *parent)
    : QObject(parent),
      m_check(new StreamCheck(nullptr, this)),
      m_countries(new StationEditorChoices(*this, StationEditorChoices::Field::country, this)),
      m_genres(new StationEditorChoices(*this, StationEditorChoices::Field::genre, this)),
      m_folders(new StationEditorChoices(*this, StationEditorChoices::Field::folder, this))
{
    // canCheck depends on the check's state, so a check that starts or ends must announce
    // validityChanged too.
    connect(m_check, &StreamCheck::stateChanged, this, &StationEditorModel::validityChanged);
}

// The check goes first, with its run and the callback that writes into the draft.
StationEditorModel::~StationEditorModel()
{
    // Left to QObject's destructor, the child would be deleted after m_draft is gone.
    delete m_check;
}

void StationEditorModel::setModel(AppModel *model)
{
    if (!m_model.follow(model))
        return;
    // With a null model the draft and the check stay as they are.
    if (model) {
        // No open sheet, or a sheet without a draft, gives an empty draft and so a new station.
        const std::optional<AppSheet> &sheet = model->navigation()->sheet();
        m_draft = sheet && sheet->draft() ? *sheet->draft() : StationDraft();
        m_check->reset();
        m_check->setTester(model->streamTester());
    }
    m_model.connect({&AppModel::languageChanged}, this, [this] {
        Q_EMIT titleChanged();
        Q_EMIT streamLabelsChanged();
    });
    // The pickers get the model after the draft is in place, because their rows mark the draft's
    // values.
    for (StationEditorChoices *choices : {m_countries, m_genres, m_folders})
        choices->setModel(model);
    // The draft was replaced as a whole, past the setters, so each property is announced here.
    Q_EMIT modelChanged();
    Q_EMIT titleChanged();
    Q_EMIT nameChanged();
    Q_EMIT streamsChanged();
    Q_EMIT streamCountChanged();
    Q_EMIT streamLabelsChanged();
    Q_EMIT homepageChanged();
    Q_EMIT countryCodeChanged();
    Q_EMIT genreChanged();
    Q_EMIT folderChanged();
    Q_EMIT validityChanged();
}

QString StationEditorModel::title() const
{
    return editing() ? QCoreApplication::translate("Velumora", "Редагувати станцію") : QCoreApplication::translate("Velumora", "Нова станція");
}

void StationEditorModel::setName(const QString &name)
{
    if (m_draft.name == name)
        return;
    m_draft.name = name;
    Q_EMIT nameChanged();
    // The name takes part in the draft's validity, so canSave is read again.
    Q_EMIT validityChanged();
}

QStringList StationEditorModel::streamLabels() const
{
    QStringList labels;
    for (qsizetype i = 0; i < m_draft.streams.size(); ++i) {
        if (i == 0)
            labels.append(QCoreApplication::translate("Velumora", "Потік"));
        else
            labels.append(QCoreApplication::translate("Velumora", "Дзеркало %lld").replace(QLatin1String("%lld"), QString::number(i)));
    }
    return labels;
}

void StationEditorModel::setHomepage(const QString &homepage)
{
    if (m_draft.homepage == homepage)
        return;
    m_draft.homepage = homepage;
    Q_EMIT homepageChanged();
}

void StationEditorModel::setCountryCode(const std::optional<QString> &code)
{
    if (m_draft.countryCode == code)
        return;
    m_draft.countryCode = code;
    Q_EMIT countryCodeChanged();
}

void StationEditorModel::setGenre(const std::optional<QString> &tag)
{
    if (m_draft.genre == tag)
        return;
    m_draft.genre = tag;
    Q_EMIT genreChanged();
}

void StationEditorModel::setFolder(const std::optional<QUuid> &folder)
{
    if (m_draft.folder == folder)
        return;
    m_draft.folder = folder;
    Q_EMIT folderChanged();
}

bool StationEditorModel::canCheck() const
{
    // The running state comes first; checkStream asks here too, so a second check cannot start
    // over a running one.
    return m_check->state() != StreamCheck::State::running && firstValid(m_draft).has_value();
}

MenuChoices *StationEditorModel::countries() const { return m_countries; }
MenuChoices *StationEditorModel::genres() const { return m_genres; }
MenuChoices *StationEditorModel::folders() const { return m_folders; }

void StationEditorModel::editStreams(const std::function<void(QStringList &)> &edit)
{
    // Taken before the edit for comparison afterwards. Removing the first of two usable lines
    // makes the second the checked address: the check is reset, and the count goes from 2 to 1
    // with new labels. Changing the second line's text while the first stays usable leaves the
    // check alone and announces no count.
    const std::optional<QUrl> checkedBefore = firstValid(m_draft);
    const qsizetype countBefore = m_draft.streams.size();
    // The edit works on a copy, so an edit that changes nothing returns below without a signal.
    QStringList lines = m_draft.streams;
    edit(lines);
    if (lines == m_draft.streams)
        return;
    m_draft.streams = lines;
    // What the check said was said of another address.
    if (firstValid(m_draft) != checkedBefore)
        m_check->reset();
    Q_EMIT streamsChanged();
    if (m_draft.streams.size() != countBefore) {
        Q_EMIT streamCountChanged();
        Q_EMIT streamLabelsChanged();
    }
    // Sent after any changed line, even when the check was not reset: the edit may have made the
    // draft savable or not.
    Q_EMIT validityChanged();
}

void StationEditorModel::setStream(int index, const QString &text)
{
    // An index outside the list leaves the copy untouched, and editStreams then stays silent.
    editStreams([&](QStringList &lines) {
        if (index >= 0 && index < lines.size())
            lines[index] = text;
    });
}

void StationEditorModel::addMirror()
{
    editStreams([](QStringList &lines) { lines.append(QString()); });
}

void StationEditorModel::removeStream(int index)
{
    editStreams([&](QStringList &lines) {
        // The size test keeps at least one line, so the editor has a field to type into.
        if (lines.size() > 1 && index >= 0 && index < lines.size())
            lines.removeAt(index);
    });
}

void StationEditorModel::checkStream()
{
    if (!canCheck())
        return;
    // The callback uses this and the draft, which is why the destructor deletes the check while
    // both still exist.
    m_check->run(firstValid(m_draft), [this](const std::optional<QString> &found) {
        // The draft as it is now: the user may have typed while the check ran.
        if (const std::optional<QString> name = adoptedName(m_draft, found))
            setName(*name);
    });
}

std::optional<QString> StationEditorModel::adoptedName(const StationDraft &draft, const std::optional<QString> &found)
{
    if (!found)
        return std::nullopt;
    if (draft.name.isEmpty())
        return found;
    // A typed name survives unless it equals the host exactly, case included. With no usable
    // address there is no host to compare, so the name stays.
    const std::optional<QUrl> first = firstValid(draft);
    if (!first || first->host().isEmpty() || first->host() != draft.name)
        return std::nullopt;
    return found;
}

bool StationEditorModel::save()
{
    if (!m_model || !m_draft.canSave())
        return false;
    // The edited station is looked up now and not when the sheet opened, so the draft is applied
    // to what the library holds at this moment. For a new station, or one no longer found,
    // replacing stays empty.
    std::optional<Station> replacing;
    if (m_draft.stationID)
        replacing = m_model->library()->station(*m_draft.stationID);
    const Station station = m_draft.station(replacing);
    m_model->library()->saveOwnStation(station, m_draft.folder);
    // The player shows the new name at once; the stream plays on.
    if (m_model->player()->isCurrent(station))
        m_model->player()->setCurrentStation(station);
    return true;
}
