#pragma once

// Removes HTTP chunked transfer coding from a body that arrives in pieces of any size.

#include <QByteArray>
#include <QByteArrayView>

class ChunkedDecoder {
public:
    // A size line longer than this is taken as a malformed size: a server that never ends the line
    // cannot make the decoder grow without end.
    static constexpr qsizetype maximumSizeLine = 1024;

    ChunkedDecoder() = default;

    // The body bytes the given bytes contain (possibly none). Never fails: a malformed size line
    // ends the body, and everything after the last chunk is dropped.
    [[nodiscard]] QByteArray feed(QByteArrayView bytes);
    [[nodiscard]] bool isFinished() const { return m_state == State::done; }

private:
    enum class State { size, data, dataEnd, done };

    void endSizeLine();

    State m_state = State::size;
    QByteArray m_sizeLine;  // in size: the characters of the line so far
    qint64 m_left = 0;      // in data: bytes still to come; in dataEnd: bytes still to skip
};
