/*
 * Collects written bytes until a newline completes a line, then cleans that line and hands it to
 * the target, which must outlive this device.
 */
#include "Velumora/App/SelfTests/PrintableLines.h"

#include "Velumora/App/SelfTests/ProbeText.h"

#include <QFileDevice>
#include <QString>

#include <utility>

PrintableLines::PrintableLines(QIODevice &target)
    : m_target(target)
{
    open(QIODevice::WriteOnly);
}

// Closes here because the base class's destructor cannot reach this override.
PrintableLines::~PrintableLines()
{
    close();
}

void PrintableLines::close()
{
    // An unfinished last line goes out without a newline. It is emptied first, so a second close
    // writes nothing again.
    if (!m_pending.isEmpty())
        pass(std::exchange(m_pending, {}), false);
    QIODevice::close();
}

qint64 PrintableLines::readData(char *, qint64)
{
    return -1;
}

qint64 PrintableLines::writeData(const char *data, qint64 size)
{
    m_pending.append(data, size);
    qsizetype end = 0;
    // Splitting bytes before decoding keeps a UTF-8 character written in two parts whole.
    while ((end = m_pending.indexOf('\n')) >= 0) {
        const QByteArray line = m_pending.left(end);
        m_pending.remove(0, end + 1);
        pass(line, true);
    }
    return size;
}

void PrintableLines::pass(const QByteArray &line, bool ended)
{
    QByteArray shown = ProbeText::printable(QString::fromUtf8(line)).toUtf8();
    if (ended)
        shown.append('\n');
    m_target.write(shown);
    if (auto *file = qobject_cast<QFileDevice *>(&m_target))
        file->flush();
}
