/*
 * Passes the settings switches straight through to the track flow and recognition parts of the
 * followed model and keeps no copy of them. Without a model the getters give false or an empty
 * text and the setters do nothing. One shared changed signal covers the four values; it fires for
 * a new model, for a signal of either part and for a change of interface language, after which
 * bindings read the values afresh.
 */
#include "Velumora/Model/ViewModels/TracksSettingsModel.h"

#include "Velumora/Model/AppModel.h"
#include "Velumora/Model/Parts/Recognition.h"
#include "Velumora/Model/Parts/TrackFlow.h"
#include "VelumoraCore/Localization.h"

#include <QCoreApplication>
#include <QEvent>

TracksSettingsModel::TracksSettingsModel(QObject *parent) : QObject(parent)
{
    // The warning follows the interface language.
    if (QCoreApplication *application = QCoreApplication::instance())
        application->installEventFilter(this);
}

QString TracksSettingsModel::troubleTextFor(const std::optional<RecognitionTrouble> &trouble)
{
    if (!trouble)
        return {};
    switch (*trouble) {
    case RecognitionTrouble::notAllowed:
        return Localization::text("Служба розпізнавання не приймає ключ, тому автоматичне розпізнавання вимкнено до наступного запуску.");
    case RecognitionTrouble::failing:
        return Localization::text("Останнє розпізнавання не вдалося. Наступна спроба — за 10 хвилин.");
    }
    return {};
}

void TracksSettingsModel::setModel(AppModel *model)
{
    if (!m_model.follow(model))
        return;
    // Connected before the signals below go out, so that a setting changed in response to them is
    // already announced.
    m_model.connect({&TrackFlow::lookUpCoversChanged, &TrackFlow::showLogosChanged, &Recognition::recognizeAutomaticallyChanged,
                     &Recognition::recognitionTroubleChanged},
                    this, &TracksSettingsModel::changed);
    Q_EMIT modelChanged();
    Q_EMIT changed();
}

bool TracksSettingsModel::lookUpCovers() const
{
    return m_model && m_model->trackFlow()->lookUpCovers();
}

void TracksSettingsModel::setLookUpCovers(bool on)
{
    if (m_model)
        m_model->trackFlow()->setLookUpCovers(on);
}

bool TracksSettingsModel::showLogos() const
{
    return m_model && m_model->trackFlow()->showLogos();
}

void TracksSettingsModel::setShowLogos(bool on)
{
    if (m_model)
        m_model->trackFlow()->setShowLogos(on);
}

bool TracksSettingsModel::recognizeAutomatically() const
{
    return m_model && m_model->recognition()->recognizeAutomatically();
}

void TracksSettingsModel::setRecognizeAutomatically(bool on)
{
    if (m_model)
        m_model->recognition()->setRecognizeAutomatically(on);
}

QString TracksSettingsModel::troubleText() const
{
    return m_model ? troubleTextFor(m_model->recognition()->recognitionTrouble()) : QString();
}

bool TracksSettingsModel::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sits on the application and so sees events for other objects too; only the
    // application's own language change counts. The event is then passed on, so it still reaches
    // its receiver.
    if (watched == QCoreApplication::instance() && event->type() == QEvent::LanguageChange)
        Q_EMIT changed();
    return QObject::eventFilter(watched, event);
}
