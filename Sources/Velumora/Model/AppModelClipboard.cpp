// The title copied to the clipboard.

#include "Velumora/Model/AppModel.h"
#include "Velumora/Model/Parts/Player.h"

#include "Velumora/Model/Services/ServiceClock.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>

namespace {

// How long trackJustCopied stays true after the last copy.
constexpr std::chrono::milliseconds copiedReset {1600};

// The system clipboard; a program without a GUI (the model's unit tests) has none.
void copyToClipboard(const QString &text)
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
}

} // namespace

void AppModel::copyTrack()
{
    if (!m_player->track())
        return;
    const QString text = m_player->track()->display();
    if (m_copyText)
        m_copyText(text);
    else
        copyToClipboard(text);
    setTrackJustCopied(true);
    // A newer copy makes the reset of an older one do nothing, so the flag stays up until the
    // wait after the last copy has passed.
    const quint64 copy = ++m_copies;
    m_clock->after(copiedReset, this, [this, copy] {
        if (copy == m_copies)
            setTrackJustCopied(false);
    });
}

void AppModel::setTrackJustCopied(bool value)
{
    if (assign(m_trackJustCopied, value))
        Q_EMIT trackJustCopiedChanged();
}
