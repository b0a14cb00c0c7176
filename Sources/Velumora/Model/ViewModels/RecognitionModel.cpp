/*
 * Gathers the state of the recognizer, the player and the track flow into values for QML, and
 * passes the listener's actions back to them. It keeps no copy of the result: each getter asks the
 * followed model when read, and one changed signal tells QML to read them again. The getters for
 * the found song go through song(), which is null without a model, a result or a song. The only
 * state of its own is whether the last token was turned down.
 */
#include "Velumora/Model/ViewModels/RecognitionModel.h"

#include "Velumora/Model/AppModel.h"
#include "Velumora/Model/Parts/Player.h"
#include "Velumora/Model/Parts/Recognition.h"
#include "Velumora/Model/Parts/TrackFlow.h"
#include "VelumoraCore/Metadata/TrackLinks.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>

RecognitionModel::RecognitionModel(QObject *parent) : QObject(parent) {}

void RecognitionModel::setModel(AppModel *model)
{
    if (!m_model.follow(model))
        return;
    // Three parts of the model feed these properties, so signals from all three lead to the same
    // refresh; the cover, for one, depends on the result, the track on air and the cover loaded
    // for it.
    m_model.connect({&Recognition::isRecognizingChanged, &Recognition::resultChanged, &Player::stateChanged,
                     &Recognition::recognitionConfiguredChanged, &Player::trackChanged, &TrackFlow::trackCoverChanged},
                    this, &RecognitionModel::refresh);
    Q_EMIT modelChanged();
    refresh();
}

void RecognitionModel::refresh()
{
    Q_EMIT changed();
}

bool RecognitionModel::isRecognizing() const
{
    return m_model && m_model->recognition()->isRecognizing();
}

bool RecognitionModel::active() const
{
    return m_model && m_model->player()->state().isActive();
}

bool RecognitionModel::configured() const
{
    return m_model && m_model->recognition()->recognitionConfigured();
}

QString RecognitionModel::resultCase() const
{
    if (!m_model || !m_model->recognition()->result())
        return QStringLiteral("none");
    switch (m_model->recognition()->result()->kind()) {
    case RecognitionResult::found: return QStringLiteral("found");
    case RecognitionResult::notAllowed: return QStringLiteral("notAllowed");
    case RecognitionResult::failed: return QStringLiteral("failed");
    case RecognitionResult::notFound: return QStringLiteral("notFound");
    case RecognitionResult::noSound: return QStringLiteral("noSound");
    }
    // Reached only for a kind outside the cases above. With no default in the switch, a compiler
    // can warn when a new kind is left out.
    return QStringLiteral("none");
}

const RecognizedSong *RecognitionModel::song() const
{
    if (!m_model || !m_model->recognition()->result() || !m_model->recognition()->result()->song())
        return nullptr;
    // The pointer leads into the result reached through the model, so callers use it at once and
    // don't keep it across a change of result.
    return &*m_model->recognition()->result()->song();
}

QString RecognitionModel::title() const
{
    const RecognizedSong *found = song();
    return found ? found->track.title : QString();
}

QString RecognitionModel::artist() const
{
    const RecognizedSong *found = song();
    return found ? found->track.artist.value_or(QString()) : QString();
}

QString RecognitionModel::message() const
{
    return m_model && m_model->recognition()->result() ? m_model->recognition()->result()->message() : QString();
}

bool RecognitionModel::hasCover() const
{
    const RecognizedSong *found = song();
    // The track flow's cover belongs to the track on air, so without the comparison a song found
    // earlier would be shown with another song's picture. A non-null song also implies a model,
    // hence no separate check of m_model.
    return found && m_model->player()->track() == found->track && !m_model->trackFlow()->trackCover().isNull();
}

QVariant RecognitionModel::coverValue() const
{
    // Without a cover this is a null image inside the variant, not an invalid variant, so QML
    // receives the same type either way.
    return hasCover() ? QVariant(m_model->trackFlow()->trackCover()) : QVariant(QImage());
}

bool RecognitionModel::asksForToken() const
{
    // A missing page hides the request even when no service is configured, since there would be no
    // link to offer.
    return m_model && (!configured() || resultCase() == QLatin1String("notAllowed")) && !tokenPage().isEmpty();
}

QString RecognitionModel::tokenPage() const
{
    return m_model ? m_model->recognition()->recognitionTokenPage().toString() : QString();
}

void RecognitionModel::recognize()
{
    if (m_model && active() && !isRecognizing())
        m_model->recognition()->recognizeSong(true);
}

void RecognitionModel::retry()
{
    if (m_model && active())
        m_model->recognition()->recognizeSong(true);
}

void RecognitionModel::openAppleMusic() const
{
    if (const RecognizedSong *found = song())
        QDesktopServices::openUrl(TrackLinks::appleMusic(found->track, found->details));
}

void RecognitionModel::openSpotify() const
{
    if (const RecognizedSong *found = song())
        QDesktopServices::openUrl(TrackLinks::spotify(found->track));
}

void RecognitionModel::openYouTube() const
{
    if (const RecognizedSong *found = song())
        QDesktopServices::openUrl(TrackLinks::youTube(found->track));
}

void RecognitionModel::copyTitle() const
{
    const RecognizedSong *found = song();
    // The clipboard belongs to QGuiApplication; under a plain QCoreApplication, or with no
    // application at all, nothing is copied.
    if (!found || !qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(found->track.display());
}

void RecognitionModel::openTokenPage() const
{
    const QString page = tokenPage();
    if (!page.isEmpty())
        QDesktopServices::openUrl(QUrl(page));
}

bool RecognitionModel::submitToken(const QString &token)
{
    if (!m_model)
        return false;
    // Blank text is turned down before the model is asked. Other text is handed over as typed,
    // with its outer spaces.
    const bool taken = !token.trimmed().isEmpty() && m_model->recognition()->setRecognitionToken(token);
    // True only when the verdict flips. With m_tokenRejected false, a taken token compares true
    // with true and stays silent, while a refused one compares false with true, so the flag is set
    // and announced.
    if (taken != !m_tokenRejected) {
        m_tokenRejected = !taken;
        Q_EMIT changed();
    }
    if (!taken)
        return false;
    // A new recognition replaces the old outcome while a station is active. Otherwise the result
    // is cleared by hand, or an earlier "notAllowed" would keep asksForToken true after the token
    // was taken.
    if (active())
        m_model->recognition()->recognizeSong(true);
    else
        m_model->recognition()->setResult(std::nullopt);
    return true;
}
