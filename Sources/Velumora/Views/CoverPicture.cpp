/*
 * Fetches a cover through the model's images and keeps the latest picture. A new model or address
 * drops the old picture before the next request starts, and answers are matched to requests by
 * number.
 */
#include "Velumora/Views/CoverPicture.h"

#include "Velumora/Model/AppModel.h"
#include "Velumora/Model/Ports/CoverImages.h"

#include <QPointer>

CoverPicture::CoverPicture(QObject *parent) : QObject(parent) {}

void CoverPicture::setModel(AppModel *model)
{
    if (!m_model.follow(model))
        return;
    load();
    Q_EMIT modelChanged();
}

void CoverPicture::setAddress(const QUrl &address)
{
    if (address == m_address)
        return;
    m_address = address;
    load();
    Q_EMIT addressChanged();
}

void CoverPicture::load()
{
    // Counted before the early return below, so that clearing the address also outdates a request
    // still on its way.
    const quint64 request = ++m_request;
    if (!m_image.isNull()) {
        m_image = QImage();
        Q_EMIT imageChanged();
    }
    AppModel *model = m_model;
    // Only web addresses: a cover named by a lookup's answer never reads a local file.
    const QString scheme = m_address.scheme();
    if (!model || !m_address.isValid() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        return;
    // The guarded pointer covers an answer that comes after this object is gone; a null image
    // leaves no picture.
    model->images().image(m_address, 0, [self = QPointer<CoverPicture>(this), request](const QImage &image) {
        if (!self || request != self->m_request || image.isNull())
            return;
        self->m_image = image;
        Q_EMIT self->imageChanged();
    });
}
