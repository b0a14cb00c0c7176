/*
 * Lists the recording formats as checkable menu rows and writes the chosen one back by its raw
 * name, which is also the row's tag.
 */
#include "Velumora/Model/ViewModels/RecordingFormatChoices.h"

#include "Velumora/Model/AppModel.h"
#include "Velumora/Model/Parts/Recording.h"

#include <QCoreApplication>

RecordingFormatChoices::RecordingFormatChoices(QObject *parent) : MenuChoices(parent) {}

QList<MenuChoices::Choice> RecordingFormatChoices::entries(RecordingFormat current)
{
    QList<Choice> choices;
    // The order here is the order of the rows. Each pair holds its title as a plain character
    // pointer, so titles of different lengths still fit one list, and translation happens when the
    // rows are built.
    for (const auto &[format, title] : {std::pair{RecordingFormat::original, "Як у потоці (MP3 або AAC)"}, std::pair{RecordingFormat::aac, "AAC, 256 кбіт/с"},
                                        std::pair{RecordingFormat::alac, "Apple Lossless (ALAC)"}, std::pair{RecordingFormat::flac, "FLAC"}}) {
        Choice choice = Choice::item(QCoreApplication::translate("Velumora", title), RecordingFormats::rawValue(format));
        choice.checkable = true;
        choice.checked = format == current;
        choices << choice;
    }
    return choices;
}

QList<MenuChoices::Choice> RecordingFormatChoices::build(const AppModel &model) const
{
    return entries(model.recording()->recordingFormat());
}

void RecordingFormatChoices::take(AppModel &model, const QVariant &tag)
{
    // The format travels as the string that entries put in the tag, so both sides must keep to the
    // same raw names.
    model.recording()->setRecordingFormatName(tag.toString());
}

QList<FollowedModel::Signal> RecordingFormatChoices::watched() const
{
    return {&Recording::recordingFormatChanged};
}
