#pragma once

// A DNS server on a loopback address of its own that answers SRV questions for one name with the
// records it is given (dnsmasq, answering nothing else). The resolver only asks port 53, so each
// stand-in takes an address of 127.53.0.0/16 that no other test run shares; it needs root.
//
//     DnsStandIn dns;
//     ASSERT_TRUE(dns.start("_api._tcp.directory.test", {{"localhost", server.port(), 10, 1}}));
//     lookup.setNameserver(dns.address());

#include "Support/PeerError.h"
#include "Support/PeerProcess.h"

#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringList>

class DnsStandIn {
public:
    struct Service {
        QString target;
        quint16 port = 0;
        quint16 priority = 0;
        quint16 weight = 0;
    };

    [[nodiscard]] static QStringList programs() { return {QStringLiteral("dnsmasq")}; }

    DnsStandIn();
    ~DnsStandIn();
    DnsStandIn(const DnsStandIn &) = delete;
    DnsStandIn &operator=(const DnsStandIn &) = delete;

    // Answers `name` with these SRV records; fails when dnsmasq cannot start or bind.
    Expected<void, PeerError> start(const QString &name, const QList<Service> &services);
    void stop();
    [[nodiscard]] QHostAddress address() const { return m_address; }

private:
    PeerProcess m_process;
    QHostAddress m_address;
};
