/*
 * Each lock is the write end of a fresh pipe, and end of file on the kept read end shows its
 * release.
 */
#include "Support/StandInLogind.h"

#include <poll.h>
#include <unistd.h>

StandInLogind::~StandInLogind()
{
    for (int descriptor : readEnds)
        ::close(descriptor);
}

bool StandInLogind::released(int index) const
{
    pollfd watched{readEnds.at(index), POLLIN, 0};
    if (::poll(&watched, 1, 0) <= 0)
        return false;
    char byte = 0;
    // Nothing is written to the pipe, so a read of 0 bytes means its last write end is closed.
    return ::read(readEnds.at(index), &byte, 1) == 0;
}

QDBusUnixFileDescriptor StandInLogind::Inhibit(const QString &what, const QString &who, const QString &why, const QString &mode)
{
    calls.append({what, who, why, mode});
    int ends[2] = {-1, -1};
    if (::pipe(ends) != 0)
        return {};
    readEnds.append(ends[0]);
    QDBusUnixFileDescriptor lock(ends[1]); // a copy of its own
    ::close(ends[1]);
    // Closing our own write end matters: while it stayed open, the read end could not reach end of
    // file.
    return lock;
}
