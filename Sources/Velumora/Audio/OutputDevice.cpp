/*
 * Picks a device's symbol from its flags first and then its name, and hashes a device over the
 * same fields its equality compares.
 */
#include "Velumora/Audio/OutputDevice.h"

#include <QHashFunctions>

QString OutputDevice::symbol() const
{
    if (isAirPlay)
        return QStringLiteral("airplayaudio");
    if (isBuiltIn)
        return QStringLiteral("laptopcomputer");
    const QString lowered = name.toLower();
    if (lowered.contains(QLatin1String("airpods")))
        return QStringLiteral("airpods");
    if (lowered.contains(QLatin1String("earpods")))
        return QStringLiteral("earpods");
    // Matching the stem covers the Ukrainian endings: "Навушники" is lowered to "навушники", which
    // contains it.
    if (lowered.contains(QLatin1String("headphone")) || lowered.contains(QStringLiteral("навушник")))
        return QStringLiteral("headphones");
    return QStringLiteral("hifispeaker");
}

size_t qHash(const OutputDevice &device, size_t seed)
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, device.id);
    seed = combine(seed, device.name);
    seed = combine(seed, device.deviceID);
    // Presence is hashed apart from the value, so an absent source and source 0 feed in different
    // input.
    seed = combine(seed, device.source.has_value());
    seed = combine(seed, device.source.value_or(0));
    seed = combine(seed, device.isAirPlay);
    seed = combine(seed, device.isBuiltIn);
    return seed;
}
