#pragma once

// Bytes of a string literal, embedded NULs included and the final one left out.

#include <QByteArray>

#include <cstddef>

template <std::size_t N>
QByteArray raw(const char (&text)[N])
{
    return QByteArray(text, N - 1);
}
