/*
 * Holds ten gains under an identifier and supplies the built-in presets. Gains enter through the
 * constructor, which clamps them, and fromList takes the same way in after checking the length.
 * The built-in list is created once inside all(); flat and preset both draw on it, while title
 * matches identifiers against a table of its own.
 */
#include "VelumoraCore/EqualizerPreset.h"

#include "VelumoraCore/Localization.h"

#include <QHashFunctions>

#include <utility>

EqualizerPreset::EqualizerPreset(QString id, const Gains &gains) : m_id(std::move(id)), m_gains(gains)
{
    // Out-of-range gains are pulled in, not refused: 15 becomes 12 and -20 becomes -12.
    for (float &gain : m_gains)
        gain = range.clamped(gain);
}

std::optional<EqualizerPreset> EqualizerPreset::fromList(const QString &id, const QList<float> &gains)
{
    // Must come before the copy below, which indexes the list up to bandCount.
    if (gains.size() != qsizetype(bandCount))
        return std::nullopt;
    Gains values{};
    for (std::size_t band = 0; band < bandCount; ++band)
        values[band] = gains[qsizetype(band)];
    return EqualizerPreset(id, values);
}

QList<float> EqualizerPreset::gainList() const
{
    return QList<float>(m_gains.begin(), m_gains.end());
}

bool EqualizerPreset::isFlat() const
{
    // Exact comparison is enough here, and a gain of -0.0 counts as flat as well.
    for (float gain : m_gains)
        if (gain != 0.0F)
            return false;
    return true;
}

QString EqualizerPreset::title() const
{
    // The Ukrainian text is the lookup key passed to Localization::text. The identifiers must
    // match those in all(); a preset added there without a row here would show its raw identifier.
    static const std::pair<const char *, const char *> titles[] = {
        {"flat", "Без змін"},
        {"bass", "Підсилення басів"},
        {"treble", "Підсилення високих частот"},
        {"voice", "Голос"},
        {"rock", "Рок"},
        {"pop", "Поп"},
        {"jazz", "Джаз"},
        {"electronic", "Електроніка"},
        {"classical", "Класика"},
        {"night", "Тихе слухання"},
    };
    // Only the identifier is compared, so a preset named "rock" gets that title whatever its gains
    // are.
    for (const auto &[id, key] : titles)
        if (m_id == QLatin1String(id))
            return Localization::text(key);
    return m_id;
}

const EqualizerPreset &EqualizerPreset::flat()
{
    // Relies on "flat" staying first in all(). The reference stays valid because the list is a
    // function-local static.
    return all().front();
}

const QList<EqualizerPreset> &EqualizerPreset::all()
{
    static const QList<EqualizerPreset> presets{
        {QStringLiteral("flat"), {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {QStringLiteral("bass"), {6, 5, 4, 2, 0, 0, 0, 0, 0, 0}},
        {QStringLiteral("treble"), {0, 0, 0, 0, 0, 1, 2, 4, 5, 6}},
        {QStringLiteral("voice"), {-4, -3, -1, 1, 3, 4, 3, 1, 0, -2}},
        {QStringLiteral("rock"), {5, 4, 2, 0, -1, -1, 1, 3, 4, 5}},
        {QStringLiteral("pop"), {-1, 0, 2, 3, 4, 3, 1, 0, -1, -1}},
        {QStringLiteral("jazz"), {3, 2, 1, 2, -1, -1, 0, 1, 2, 3}},
        {QStringLiteral("electronic"), {5, 4, 1, 0, -2, 1, 0, 1, 4, 5}},
        {QStringLiteral("classical"), {4, 3, 2, 1, -1, -1, 0, 2, 3, 4}},
        {QStringLiteral("night"), {6, 4, 2, 0, -1, -1, 0, 2, 3, 4}},
    };
    return presets;
}

std::optional<EqualizerPreset> EqualizerPreset::preset(const QString &id)
{
    for (const EqualizerPreset &preset : all())
        if (preset.id() == id)
            return preset;
    return std::nullopt;
}

size_t qHash(const EqualizerPreset &preset, size_t seed)
{
    seed = qHash(preset.id(), seed);
    // Covers the same two members that operator== compares, so equal presets hash alike.
    for (float gain : preset.gains())
        seed = qHashMulti(seed, gain);
    return seed;
}
