#pragma once

// One DNS question for the SRV records of a name, sent over UDP to the system's name servers (or
// one given) without blocking any thread: the answer comes through the event loop of the thread
// the lookup lives on. Unlike a lookup in a worker thread blocked in the resolver, nothing is left
// running that the process would have to wait for when it quits.

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>

class QUdpSocket;

class SrvLookup final : public QObject {
    Q_OBJECT

public:
    struct Record {
        QString target; // the host name, without the final dot
        quint16 port = 0;
        quint16 priority = 0;
        quint16 weight = 0;
        bool operator==(const Record &) const = default;
    };

    // A null name server: the system's (from its resolver configuration).
    SrvLookup(QString name, QHostAddress nameserver, quint16 nameserverPort = 53, QObject *parent = nullptr);
    ~SrvLookup() override;

    // Sends the question; `finished` follows, never inside the call.
    void lookup();
    // Ends the lookup now with no record (when it has not ended yet).
    void abort();

    // The SRV records of a DNS answer to the question with this id for this name; none for an
    // answer that is malformed, another question's, or an error.
    [[nodiscard]] static QList<Record> records(const QByteArray &answer, quint16 id, const QString &name);

Q_SIGNALS:
    // Once per lookup: the records found, empty when none (no answer, an error, aborted).
    void finished(const QList<SrvLookup::Record> &records);

private:
    void end(const QList<Record> &records);
    void read();

    const QString m_name;
    const QHostAddress m_nameserver;
    const quint16 m_nameserverPort;
    QList<QHostAddress> m_asked;
    QUdpSocket *m_socket = nullptr;
    quint16 m_id = 0;
    bool m_ended = false;
};
