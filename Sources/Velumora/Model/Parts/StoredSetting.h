#pragma once

// The parts' settings setters: the value held, written under its key (every time, so the file
// keeps what was last asked for), and its change announced only when it is one.
//
//     void Part::setShowLogos(bool value) { storeSetting(this, m_showLogos, value, defaults, showLogosKey, &Part::showLogosChanged); }

#include "Platform/UserDefaults.h"

#include <QString>

// Stores the value; whether it differs from the one held before.
template <typename T>
bool assign(T &field, const T &value)
{
    const bool changed = !(field == value);
    field = value;
    return changed;
}

// Holds the value, writes `stored` (the value as the settings keep it) under the key, and
// announces a change through the owner's signal.
template <typename Owner, typename T, typename Stored>
void storeSetting(Owner *owner, T &field, const T &value, UserDefaults &defaults, const QString &key, const Stored &stored,
                  void (Owner::*changedSignal)())
{
    const bool changed = assign(field, value);
    defaults.set(key, stored);
    if (changed)
        Q_EMIT(owner->*changedSignal)();
}

template <typename Owner, typename T>
void storeSetting(Owner *owner, T &field, const T &value, UserDefaults &defaults, const QString &key, void (Owner::*changedSignal)())
{
    storeSetting(owner, field, value, defaults, key, value, changedSignal);
}
