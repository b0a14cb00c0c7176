#pragma once

// The picture at a cover's address, loaded through the model's image cache for CoverImage: none
// until it has arrived, and none again while another address loads.

#include "Velumora/Model/ViewModels/FollowedModel.h"

#include <QImage>
#include <QObject>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class AppModel;

class CoverPicture : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE("Velumora/Model/AppModel.h")
    QML_ELEMENT

    Q_PROPERTY(AppModel *model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(QUrl address READ address WRITE setAddress NOTIFY addressChanged)
    // A QImage; QML holds it as an opaque value for ArtworkPhoto.
    Q_PROPERTY(QVariant image READ imageValue NOTIFY imageChanged)
    Q_PROPERTY(bool hasImage READ hasImage NOTIFY imageChanged)

public:
    explicit CoverPicture(QObject *parent = nullptr);

    [[nodiscard]] AppModel *model() const { return m_model; }
    void setModel(AppModel *model);
    [[nodiscard]] const QUrl &address() const { return m_address; }
    void setAddress(const QUrl &address);
    [[nodiscard]] QVariant imageValue() const { return m_image; }
    [[nodiscard]] bool hasImage() const { return !m_image.isNull(); }

Q_SIGNALS:
    void modelChanged();
    void addressChanged();
    void imageChanged();

private:
    void load();

    FollowedModel m_model;
    QUrl m_address;
    QImage m_image;
    // Answers for an address asked before the current one are dropped.
    quint64 m_request = 0;
};
