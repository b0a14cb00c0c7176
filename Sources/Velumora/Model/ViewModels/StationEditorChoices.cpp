/*
 * Fills one of three pickers, picked by the field given at construction, from the editor's draft
 * and the model's locale or folders. Every row carries its value as a text tag, with an empty tag
 * for none; take turns the tag back into an optional and hands it to the editor's setter. The
 * setter's change signal then comes back to refresh, which moves the mark. The editor is held by
 * reference and must outlive the picker.
 */
#include "Velumora/Model/ViewModels/StationEditorChoices.h"

#include "Velumora/Model/AppModel.h"
#include "Velumora/Model/Genre.h"
#include "Velumora/Model/Parts/StationLibrary.h"
#include "Velumora/Model/ViewModels/CountryLabels.h"
#include "Velumora/Model/ViewModels/StationEditorModel.h"
#include "VelumoraCore/LibraryFolder.h"

#include <QCollator>
#include <QCoreApplication>
#include <QHash>

#include <unicode/uloc.h>

#include <algorithm>

namespace {

// Lets two-letter codes through and turns away numeric areas such as 419.
bool isRegionCode(const QString &code)
{
    return code.size() == 2 && code.at(0).isLetter() && code.at(1).isLetter();
}

MenuChoices::Choice checkable(const QString &title, const QString &tag, bool checked)
{
    MenuChoices::Choice choice = MenuChoices::Choice::item(title, tag);
    choice.checkable = true;
    choice.checked = checked;
    return choice;
}

} // namespace

StationEditorChoices::StationEditorChoices(StationEditorModel &editor, Field field, QObject *parent)
    : MenuChoices(parent), m_editor(editor), m_field(field)
{
    // The draft belongs to the editor and not to AppModel, so its changes cannot come through
    // watched; they are connected here, just the one this field shows.
    switch (m_field) {
    case Field::country: connect(&editor, &StationEditorModel::countryCodeChanged, this, &StationEditorChoices::refresh); break;
    case Field::genre: connect(&editor, &StationEditorModel::genreChanged, this, &StationEditorChoices::refresh); break;
    case Field::folder: connect(&editor, &StationEditorModel::folderChanged, this, &StationEditorChoices::refresh); break;
    }
}

QList<std::pair<QString, QString>> StationEditorChoices::countries(const QLocale &locale)
{
    // The same few hundred names for every opening of the sheet in one language.
    static QHash<QString, QList<std::pair<QString, QString>>> byLanguage;
    // Keyed by the locale's name, so each language is sorted once and later calls return the
    // stored list. The cache has no lock: calls must stay on one thread.
    const auto cached = byLanguage.constFind(locale.name());
    if (cached != byLanguage.constEnd())
        return *cached;
    QStringList codes;
    // ICU's array ends with a null pointer; the test of code itself covers a null array.
    for (const char *const *code = uloc_getISOCountries(); code && *code; ++code) {
        const QString text = QString::fromLatin1(*code);
        // A name equal to the code counts as no name, and the region is left out.
        if (isRegionCode(text) && CountryLabels::name(text, locale) != text)
            codes.append(text);
    }
    QList<std::pair<QString, QString>> list;
    for (const QString &code : CountryLabels::sortedByName(codes, locale))
        list.append({code, CountryLabels::name(code, locale)});
    byLanguage.insert(locale.name(), list);
    return list;
}

QStringList StationEditorChoices::genres(const QLocale &locale)
{
    QCollator collator(locale);
    // Digits inside names compare as numbers, so 80 comes before 100, which plain text order would
    // reverse.
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    QStringList tags = Genre::tags();
    // Names that compare equal keep the vocabulary's order, so the result is the same on each
    // call.
    std::stable_sort(tags.begin(), tags.end(),
                     [&](const QString &a, const QString &b) { return collator.compare(Genre::name(a), Genre::name(b)) < 0; });
    return tags;
}

QList<MenuChoices::Choice> StationEditorChoices::build(const AppModel &model) const
{
    const StationDraft &draft = m_editor.draft();
    QList<Choice> choices;
    switch (m_field) {
    case Field::country: {
        // The empty fallback marks no region by itself: the rows below also test that the draft
        // has a country.
        const QString code = draft.countryCode.value_or(QString());
        choices.append(checkable(QCoreApplication::translate("Velumora", "Не вказано"), QString(), !draft.countryCode));
        choices.append(Choice::divider());
        for (const auto &[region, name] : countries(model.locale()))
            choices.append(checkable(CountryLabels::flag(region) + u' ' + name, region, draft.countryCode && region == code));
        break;
    }
    case Field::genre: {
        choices.append(checkable(QCoreApplication::translate("Velumora", "Не вказано"), QString(), !draft.genre));
        choices.append(Choice::divider());
        for (const QString &tag : genres(model.locale()))
            choices.append(checkable(Genre::name(tag), tag, draft.genre == tag));
        break;
    }
    case Field::folder: {
        choices.append(checkable(QCoreApplication::translate("Velumora", "Без теки"), QString(), !draft.folder));
        // The tree's order is kept, since sorting by name would part the indented folders from
        // their parents. An entry of depth 2 gets eight blanks before its name. Its tag is the
        // identifier as text, which take parses back.
        for (const Library::FolderEntry &entry : model.library()->tree().folders())
            choices.append(checkable(QString(int(entry.depth) * 4, u' ') + entry.folder.name, LibraryFolder::uuidText(entry.folder.id),
                                     draft.folder == entry.folder.id));
        break;
    }
    }
    return choices;
}

void StationEditorChoices::take(AppModel &, const QVariant &tag)
{
    // An empty tag is the none row and becomes nullopt; passing it on as an empty text would store
    // a value that build does not mark as none.
    const QString text = tag.toString();
    const std::optional<QString> value = text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    switch (m_field) {
    case Field::country: m_editor.setCountryCode(value); break;
    case Field::genre: m_editor.setGenre(value); break;
    case Field::folder: m_editor.setFolder(value ? std::optional<QUuid>(QUuid::fromString(*value)) : std::nullopt); break;
    }
}

QList<FollowedModel::Signal> StationEditorChoices::watched() const
{
    // The folder rows come from the library, so a changed tree must rebuild them. The country and
    // genre rows do not read the tree.
    if (m_field == Field::folder)
        return {&StationLibrary::treeChanged};
    return {};
}
