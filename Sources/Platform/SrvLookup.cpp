/*
 * Builds one SRV question by hand, sends it over UDP to the name servers and reads the answer with
 * the resolver library's parser. lookup() sends and returns; read() then drops datagrams that do
 * not fit the question until one does, and passes it through records() to end(), which emits the
 * result. Nothing here times out, so without an answer the lookup lasts until abort(). m_ended is
 * not reset, so one object serves one lookup.
 */
#include "Platform/SrvLookup.h"

#include <QNetworkDatagram>
#include <QRandomGenerator>
#include <QTimer>
#include <QUdpSocket>

#include <arpa/nameser.h>
#include <netinet/in.h>
#include <resolv.h>

#include <algorithm>
#include <optional>

namespace {

constexpr quint16 srvType = 33;
constexpr quint16 internetClass = 1;

// The question in DNS wire form, recursion desired; none for a name no DNS name can be.
std::optional<QByteArray> question(const QString &name, quint16 id)
{
    QByteArray text = name.toUtf8();
    while (text.endsWith('.'))
        text.chop(1);
    // 253 is the longest a DNS name can be in text form without its final dot.
    if (text.isEmpty() || text.size() > 253)
        return std::nullopt;
    QByteArray out;
    out.append(char(id >> 8)).append(char(id & 0xFF));
    out.append(char(0x01)).append(char(0x00)); // recursion desired
    out.append(char(0)).append(char(1));       // one question
    // Three counts of two bytes each, which complete the 12-byte header.
    out.append(6, char(0));                    // no answers, authorities or extras
    for (const QByteArray &label : text.split('.')) {
        if (label.isEmpty() || label.size() > 63)
            return std::nullopt;
        // Each label follows its length, and a zero length ends the name: "_http._tcp.example.org"
        // becomes 5 _http 4 _tcp 7 example 3 org 0. An empty label would end the name early, and
        // lengths above 63 are not plain labels in DNS.
        out.append(char(label.size())).append(label);
    }
    out.append(char(0));
    out.append(char(srvType >> 8)).append(char(srvType & 0xFF));
    out.append(char(internetClass >> 8)).append(char(internetClass & 0xFF));
    return out;
}

// The name servers of the system's resolver configuration, in its order.
QList<QHostAddress> systemNameservers()
{
    QList<QHostAddress> servers;
    struct __res_state state {};
    if (res_ninit(&state) != 0)
        return servers;
    for (int i = 0; i < state.nscount && i < MAXNS; ++i) {
        // The resolver keeps IPv6 servers in a separate extension list, with the slot in the plain
        // list not marked AF_INET.
        if (state.nsaddr_list[i].sin_family == AF_INET)
            servers.append(QHostAddress(reinterpret_cast<const sockaddr *>(&state.nsaddr_list[i])));
        else if (state._u._ext.nsaddrs[i] && state._u._ext.nsaddrs[i]->sin6_family == AF_INET6)
            servers.append(QHostAddress(reinterpret_cast<const sockaddr *>(state._u._ext.nsaddrs[i])));
    }
    res_nclose(&state);
    return servers;
}

} // namespace

SrvLookup::SrvLookup(QString name, QHostAddress nameserver, quint16 nameserverPort, QObject *parent)
    : QObject(parent), m_name(std::move(name)), m_nameserver(std::move(nameserver)), m_nameserverPort(nameserverPort)
{
}

SrvLookup::~SrvLookup() = default;

void SrvLookup::lookup()
{
    m_id = quint16(QRandomGenerator::system()->bounded(65536));
    const std::optional<QByteArray> asked = question(m_name, m_id);
    m_asked = m_nameserver.isNull() ? systemNameservers() : QList<QHostAddress>{m_nameserver};
    m_socket = new QUdpSocket(this);
    // Any takes IPv4 and IPv6 on one socket; the second bind serves systems without IPv6.
    const bool bound = m_socket->bind(QHostAddress::Any, 0) || m_socket->bind(QHostAddress::AnyIPv4, 0);
    if (!asked || m_asked.isEmpty() || !bound) {
        // Put off to the event loop, so that the caller never gets finished from inside lookup().
        QTimer::singleShot(0, this, [this] { end({}); });
        return;
    }
    connect(m_socket, &QUdpSocket::readyRead, this, &SrvLookup::read);
    // Every server is asked at once; the first proper answer counts.
    for (const QHostAddress &server : std::as_const(m_asked))
        m_socket->writeDatagram(*asked, server, m_nameserverPort);
}

void SrvLookup::abort()
{
    end({});
}

void SrvLookup::end(const QList<Record> &records)
{
    if (m_ended)
        return;
    // Set before the signal goes out, so a slot that calls abort() does not make it fire twice.
    m_ended = true;
    if (m_socket)
        m_socket->close();
    Q_EMIT finished(records);
}

void SrvLookup::read()
{
    while (!m_ended && m_socket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_socket->receiveDatagram(65536);
        // Only an answer from a server that was asked, from its port, can end the lookup.
        const bool fromAsked = std::any_of(m_asked.cbegin(), m_asked.cend(), [&](const QHostAddress &server) {
            // On a socket for both families an IPv4 sender can show up as ::ffff:a.b.c.d, which
            // must still match the plain address.
            return server.isEqual(datagram.senderAddress(), QHostAddress::ConvertV4MappedToIPv4);
        });
        if (!fromAsked || datagram.senderPort() != m_nameserverPort)
            continue;
        const QByteArray data = datagram.data();
        // 12 bytes are a bare DNS header. The id is its first two bytes, high byte first: 0x12
        // 0x34 gives 0x1234. The quint8 casts keep bytes above 0x7F from turning negative.
        if (data.size() < 12 || ((quint16(quint8(data[0])) << 8) | quint8(data[1])) != m_id)
            continue;
        end(records(data, m_id, m_name));
    }
}

QList<SrvLookup::Record> SrvLookup::records(const QByteArray &answer, quint16 id, const QString &name)
{
    QList<Record> found;
    const auto *message = reinterpret_cast<const unsigned char *>(answer.constData());
    ns_msg handle;
    if (ns_initparse(message, int(answer.size()), &handle) != 0)
        return found;
    if (ns_msg_id(handle) != id || !ns_msg_getflag(handle, ns_f_qr) || ns_msg_getflag(handle, ns_f_rcode) != ns_r_noerror)
        return found;
    // The answer must repeat the question: one SRV question for the name asked.
    ns_rr asked;
    if (ns_msg_count(handle, ns_s_qd) != 1 || ns_parserr(&handle, ns_s_qd, 0, &asked) != 0 || ns_rr_type(asked) != srvType)
        return found;
    QString askedName = name;
    while (askedName.endsWith(u'.'))
        askedName.chop(1);
    if (QString::fromUtf8(ns_rr_name(asked)).compare(askedName, Qt::CaseInsensitive) != 0)
        return found;
    const int count = ns_msg_count(handle, ns_s_an);
    for (int i = 0; i < count; ++i) {
        ns_rr record;
        if (ns_parserr(&handle, ns_s_an, i, &record) != 0)
            return found;
        // Priority, weight and port take 6 bytes and the target at least one more. Other types,
        // such as a CNAME in the same answer, are passed over.
        if (ns_rr_type(record) != srvType || ns_rr_class(record) != internetClass || ns_rr_rdlen(record) < 7)
            continue;
        const unsigned char *data = ns_rr_rdata(record);
        char target[NS_MAXDNAME];
        // The target may be compressed, pointing back to names earlier in the message, so
        // expanding it needs the whole message and not just this record.
        if (dn_expand(ns_msg_base(handle), ns_msg_end(handle), data + 6, target, sizeof target) < 0)
            continue;
        // The data 00 0A 00 05 1F 90 reads as priority 10, weight 5 and port 8080.
        found.append(Record{QString::fromUtf8(target), quint16(ns_get16(data + 4)), quint16(ns_get16(data)),
                            quint16(ns_get16(data + 2))});
    }
    return found;
}
