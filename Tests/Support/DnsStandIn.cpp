/*
 * Runs dnsmasq as a child process that serves SRV records to a test. start() checks for the
 * program and for root, picks a loopback address, builds the command line and waits for dnsmasq's
 * log to announce startup. Only then is address() worth giving to a resolver. A clash on the
 * address leads to another attempt with the next one, while other failures go back to the caller
 * as text. stop() and the destructor end the child.
 */
#include "Support/DnsStandIn.h"

#include "Support/PeerTools.h"

#include <QCoreApplication>

#include <atomic>

namespace {

// Different for every stand-in of every test process at the same time.
QHostAddress nextAddress()
{
    static std::atomic<int> count {0};
    const quint32 serial = quint32(QCoreApplication::applicationPid()) * 7 + quint32(count++);
    return QHostAddress((127u << 24) | (53u << 16) | (((serial >> 8) % 256) << 8) | (serial % 254 + 1));
}

} // namespace

DnsStandIn::DnsStandIn() : m_process(QStringLiteral("dnsmasq")) {}

DnsStandIn::~DnsStandIn()
{
    stop();
}

Expected<void, PeerError> DnsStandIn::start(const QString &name, const QList<Service> &services)
{
    const QString program = PeerTools::findProgram(QStringLiteral("dnsmasq"));
    if (program.isEmpty())
        return peerFailure(PeerTools::missingProgramMessage(programs()));
    if (!PeerProcess::runningAsRoot())
        return peerFailure(QStringLiteral("the DNS stand-in listens on port 53, which needs root"));
    for (int attempt = 0; attempt < 5; ++attempt) {
        m_address = nextAddress();
        QStringList arguments {QStringLiteral("--keep-in-foreground"), QStringLiteral("--conf-file=/dev/null"),
                               QStringLiteral("--no-resolv"), QStringLiteral("--no-hosts"), QStringLiteral("--no-poll"),
                               QStringLiteral("--log-facility=-"), QStringLiteral("--pid-file"),
                               QStringLiteral("--bind-interfaces"), QStringLiteral("--port=53"),
                               QStringLiteral("--listen-address=") + m_address.toString()};
        // One option per record, in dnsmasq's order of name, target, port, priority, weight:
        // {"localhost", 8080, 10, 1} ends in ",localhost,8080,10,1". An empty list adds no option.
        for (const Service &service : services)
            arguments.append(QStringLiteral("--srv-host=%1,%2,%3,%4,%5")
                                 .arg(name, service.target)
                                 .arg(service.port)
                                 .arg(service.priority)
                                 .arg(service.weight));
        if (auto started = m_process.start(program, arguments); !started)
            return started;
        // dnsmasq logs to standard error because of --log-facility=-, so its startup line can be
        // awaited here.
        if (m_process.waitForOutput("started, version", 5000 * PeerTools::sanitizerSlowdown))
            return {};
        const QString why = m_process.describe();
        m_process.stop();
        // Only a taken address is worth another try; a different error would come back on each
        // attempt.
        if (!why.contains(QStringLiteral("Address already in use")))
            return peerFailure(why);
    }
    return peerFailure(QStringLiteral("dnsmasq found no free loopback address"));
}

void DnsStandIn::stop()
{
    if (m_process.isRunning())
        m_process.stop();
}
