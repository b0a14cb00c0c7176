#pragma once

// The equalizer's ten bands as the Sound settings draw them: each band's gain with its caption
// ("0", "+3", "−4,5") and its frequency caption ("32 Гц", "1 кГц"). A slider's report is one write
// of that band's gain, rounded by the model to the nearest half decibel; a report of the gain the
// band already has writes nothing. The knob then shows the model's gain, not the raw report.

#include "Velumora/Model/ViewModels/FollowedModel.h"

#include <QAbstractListModel>
#include <QLocale>
#include <QtQml/qqmlregistration.h>

class AppModel;

class EqualizerBandsModel : public QAbstractListModel {
    Q_OBJECT
    Q_MOC_INCLUDE("Velumora/Model/AppModel.h")
    QML_ELEMENT
    Q_PROPERTY(AppModel *model READ model WRITE setModel NOTIFY modelChanged)
    // The slider range in dB.
    Q_PROPERTY(double minimum READ minimum CONSTANT)
    Q_PROPERTY(double maximum READ maximum CONSTANT)

public:
    enum Role { GainRole = Qt::UserRole + 1, GainTextRole, FrequencyTextRole };
    Q_ENUM(Role)

    explicit EqualizerBandsModel(QObject *parent = nullptr);

    [[nodiscard]] AppModel *model() const { return m_model; }
    void setModel(AppModel *model);
    [[nodiscard]] static double minimum();
    [[nodiscard]] static double maximum();

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    // A band slider moved to this value.
    Q_INVOKABLE void report(int band, double value);
    // The band's gain in the model; 0 for a band outside the ten.
    Q_INVOKABLE double gain(int band) const;

    // "0" for no gain, else the gain with its sign and at most one fraction digit.
    [[nodiscard]] static QString gainText(float gain, const QLocale &locale);
    // Hertz below 1000, kilohertz from there, without fraction digits.
    [[nodiscard]] static QString frequencyText(float hertz, const QLocale &locale);

Q_SIGNALS:
    void modelChanged();

private:
    void gainsChanged();

    FollowedModel m_model;
};
