#include "Velumora/Model/ViewModels/EqualizerBandsModel.h"

#include "Velumora/Model/AppModel.h"
#include "Velumora/Model/Parts/Sound.h"
#include "VelumoraCore/EqualizerPreset.h"

#include <QCoreApplication>

#include <cmath>

EqualizerBandsModel::EqualizerBandsModel(QObject *parent) : QAbstractListModel(parent) {}

void EqualizerBandsModel::setModel(AppModel *model)
{
    if (!m_model.follow(model))
        return;
    m_model.connect({&Sound::equalizerGainsChanged, &AppModel::languageChanged}, this, &EqualizerBandsModel::gainsChanged);
    gainsChanged();
    Q_EMIT modelChanged();
}

double EqualizerBandsModel::minimum()
{
    return double(EqualizerPreset::range.lowerBound);
}

double EqualizerBandsModel::maximum()
{
    return double(EqualizerPreset::range.upperBound);
}

int EqualizerBandsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(EqualizerPreset::bandCount);
}

QVariant EqualizerBandsModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const int band = index.row();
    switch (role) {
    case GainRole: return gain(band);
    case GainTextRole: return gainText(float(gain(band)), QLocale());
    case Qt::DisplayRole:
    case FrequencyTextRole: return frequencyText(EqualizerPreset::frequencies.at(std::size_t(band)), QLocale());
    default: return {};
    }
}

QHash<int, QByteArray> EqualizerBandsModel::roleNames() const
{
    return {{GainRole, "gain"}, {GainTextRole, "gainText"}, {FrequencyTextRole, "frequencyText"}};
}

double EqualizerBandsModel::gain(int band) const
{
    if (!m_model || band < 0 || band >= m_model->sound()->equalizerGains().size())
        return 0;
    return double(m_model->sound()->equalizerGains().at(band));
}

void EqualizerBandsModel::report(int band, double value)
{
    if (!m_model || band < 0 || band >= m_model->sound()->equalizerGains().size())
        return;
    // The slider's value as the model keeps gains.
    const float gain = float(value);
    if (gain == m_model->sound()->equalizerGains().at(band))
        return;
    m_model->sound()->setGain(gain, band);
}

void EqualizerBandsModel::gainsChanged()
{
    Q_EMIT dataChanged(index(0), index(rowCount() - 1));
}

QString EqualizerBandsModel::gainText(float gain, const QLocale &locale)
{
    if (gain == 0)
        return QStringLiteral("0");
    const bool whole = std::floor(gain) == gain;
    const QString magnitude = locale.toString(double(std::fabs(gain)), 'f', whole ? 0 : 1);
    return (gain > 0 ? locale.positiveSign() : locale.negativeSign()) + magnitude;
}

QString EqualizerBandsModel::frequencyText(float hertz, const QLocale &locale)
{
    if (hertz < 1000)
        return QCoreApplication::translate("Velumora", "%1 Гц").arg(locale.toString(double(hertz), 'f', 0));
    return QCoreApplication::translate("Velumora", "%1 кГц").arg(locale.toString(double(hertz / 1000), 'f', 0));
}
