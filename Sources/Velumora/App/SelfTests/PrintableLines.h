#pragma once

// What a self test prints, on its way to the terminal: each whole line goes through
// ProbeText::printable, so a title or name from a stream or a service cannot send the terminal
// escape sequences, and reaches the target as soon as it ends.

#include <QByteArray>
#include <QIODevice>

class PrintableLines final : public QIODevice {
public:
    explicit PrintableLines(QIODevice &target);
    ~PrintableLines() override;

    void close() override;
    [[nodiscard]] bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    void pass(const QByteArray &line, bool ended);

    QIODevice &m_target;
    QByteArray m_pending;
};
