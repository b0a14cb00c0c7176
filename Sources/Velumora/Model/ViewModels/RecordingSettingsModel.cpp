/*
 * Passes the recording settings between QML and the model's recording part without storing any of
 * them. Getters read the model at each call, and setters only write to it: QML hears of the new
 * value when the recording part's own signal is relayed as changed. A language change of the
 * application raises the same signal, because the format note is translated when read. Without a
 * model, getters return empty or default values and the actions do nothing.
 */
#include "Velumora/Model/ViewModels/RecordingSettingsModel.h"

#include "Velumora/Model/AppModel.h"
#include "Velumora/Model/Parts/Recording.h"
#include "Velumora/Model/ViewModels/RecordingTexts.h"
#include "VelumoraCore/Recording/RecordingName.h"

#include <QCoreApplication>
#include <QEvent>

RecordingSettingsModel::RecordingSettingsModel(QObject *parent) : QObject(parent)
{
    // A filter on the application object also receives events meant for other objects, which is
    // why eventFilter checks the receiver. Qt drops the filter when this object is destroyed.
    if (QCoreApplication *application = QCoreApplication::instance())
        application->installEventFilter(this);
}

QString RecordingSettingsModel::exampleFor(const QString &templateText, RecordingFormat format, const QDateTime &at, const QTimeZone &zone)
{
    // The sample values are fixed, so the result varies only with the template, format, moment and
    // zone passed in, and equal arguments give equal text.
    RecordingName::Values values;
    values.station = QStringLiteral("Orbalune");
    values.track = TrackInfo{QStringLiteral("Teodor Lunk"), QStringLiteral("Amber Lanterns")};
    values.date = at;
    values.number = 1;
    return RecordingName::path(templateText, values, zone) + QLatin1Char('.') + RecordingFormats::usualExtension(format);
}

void RecordingSettingsModel::setModel(AppModel *model)
{
    if (!m_model.follow(model))
        return;
    m_model.connect({&Recording::recordingFolderChanged, &Recording::recordingTemplateChanged, &Recording::splitRecordingsChanged,
                     &Recording::recordingFormatChanged},
                    this, &RecordingSettingsModel::changed);
    // Both signals are needed: modelChanged covers only the model property, while changed makes
    // QML read the other values from the new model, or their empty forms when there is none.
    Q_EMIT modelChanged();
    Q_EMIT changed();
}

QString RecordingSettingsModel::folderPath() const
{
    const AppModel *model = m_model;
    // A folder address that is not a local file gives an empty path here.
    return model ? RecordingTexts::homeAbbreviated(model->recording()->recordingFolder().toLocalFile()) : QString();
}

QString RecordingSettingsModel::templateText() const
{
    const AppModel *model = m_model;
    return model ? model->recording()->recordingTemplate() : QString();
}

void RecordingSettingsModel::setTemplateText(const QString &text)
{
    if (AppModel *model = m_model)
        model->recording()->setRecordingTemplate(text);
}

QString RecordingSettingsModel::defaultTemplate()
{
    return QString::fromLatin1(RecordingName::defaultTemplate);
}

// The moment is taken when QML reads the property, so the time in the example stands still until
// changed is next emitted.
QString RecordingSettingsModel::example() const
{
    const AppModel *model = m_model;
    if (!model)
        return {};
    // The recorder names its files in the system's zone.
    return exampleFor(model->recording()->recordingTemplate(), model->recording()->recordingFormat(), model->now(), QTimeZone::systemTimeZone());
}

bool RecordingSettingsModel::splitRecordings() const
{
    const AppModel *model = m_model;
    return model && model->recording()->splitRecordings();
}

void RecordingSettingsModel::setSplitRecordings(bool on)
{
    if (AppModel *model = m_model)
        model->recording()->setSplitRecordings(on);
}

QString RecordingSettingsModel::formatNote() const
{
    const AppModel *model = m_model;
    // The exact-copy note also serves when there is no model; AAC, ALAC and FLAC all get the note
    // on re-encoding.
    if (!model || model->recording()->recordingFormat() == RecordingFormat::original)
        return QCoreApplication::translate("Velumora", "Точна копія того, що надсилає станція: без перекодування й без втрат.");
    return QCoreApplication::translate("Velumora", "Звук перекодовується: файли можуть бути більшими, а якість не стане кращою, ніж у потоці.");
}

void RecordingSettingsModel::showFolder() const
{
    if (AppModel *model = m_model)
        model->recording()->openRecordingsFolder();
}

void RecordingSettingsModel::chooseFolder() const
{
    if (AppModel *model = m_model)
        model->recording()->chooseRecordingFolder();
}

bool RecordingSettingsModel::eventFilter(QObject *watched, QEvent *event)
{
    // Other objects may receive a LanguageChange too; testing for the application keeps one switch
    // from announcing the texts once per object. The event is then passed on, not consumed.
    if (watched == QCoreApplication::instance() && event->type() == QEvent::LanguageChange)
        Q_EMIT changed();
    return QObject::eventFilter(watched, event);
}
