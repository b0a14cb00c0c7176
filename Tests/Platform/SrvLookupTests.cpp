// The SRV lookup's reading of DNS answers, which come from outside, and its lookups against a
// name server of our own on loopback that answers what each case says.
#include "Platform/SrvLookup.h"

#include "Support/PeerTools.h"
#include "Support/QtPrinters.h"

#include <QNetworkDatagram>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include <optional>

namespace {

using Record = SrvLookup::Record;

// DNS sends numbers high byte first: port 443 is 0x01BB and goes out as the bytes 01 BB.
QByteArray u16(quint16 value)
{
    return QByteArray(1, char(value >> 8)) + char(value & 0xFF);
}

// Wire form of a DNS name: a length byte before each label and a zero byte to close. {"de1",
// "example"} becomes 3 de1 7 example 0, 13 bytes. The length is not checked here, so callers keep
// labels to 63 bytes; a larger length byte would collide with the bits that mark a pointer.
QByteArray name(const QList<QByteArray> &labels)
{
    QByteArray out;
    for (const QByteArray &label : labels)
        out += char(label.size()) + label;
    return out + char(0);
}

// Type 33 is SRV and class 1 is IN. The name takes 26 bytes, so the question is 30 bytes long; the
// pointer offsets in the table below rest on its layout.
const QByteArray question = name({"_api", "_tcp", "directory", "test"}) + u16(33) + u16(1);

// An answer to the question with these answer records (already in wire form).
QByteArray answer(quint16 id, const QList<QByteArray> &records, quint16 flags = 0x8180)
{
    // The header is six 16-bit fields: id, flags, then the counts of questions, answers, authority
    // and additional records. The default flags 0x8180 mark a response without an error, with
    // recursion desired and available.
    return u16(id) + u16(flags) + u16(1) + u16(quint16(records.size())) + u16(0) + u16(0) + question + records.join();
}

// An SRV record whose owner points back at the question's name (offset 12).
QByteArray srv(quint16 priority, quint16 weight, quint16 port, const QByteArray &target)
{
    // On the wire the order is priority, weight, port, target, which differs from the order of
    // Record's fields in the table below.
    const QByteArray data = u16(priority) + u16(weight) + u16(port) + target;
    // A pointer has its top two bits set and an offset in the rest, so 0xC00C means offset 12,
    // right after the header. The time to live is 60 seconds; its literal needs the explicit
    // length because it begins with zero bytes.
    return u16(0xC00C) + u16(33) + u16(1) + QByteArray("\0\0\0\x3c", 4) + u16(quint16(data.size())) + data;
}

// One row of the table. An empty `records` means that the answer must be refused.
struct AnswerCase {
    const char *name;
    QByteArray answer;
    QList<Record> records;
};

// GoogleTest prints a parameter through this, so a failing case shows its name instead of its raw
// contents.
std::ostream &operator<<(std::ostream &out, const AnswerCase &c)
{
    return out << c.name;
}

class SrvAnswers : public testing::TestWithParam<AnswerCase> {};

TEST_P(SrvAnswers, AreReadOrRefused)
{
    const AnswerCase &c = GetParam();
    // The name asked for has capitals and a trailing dot while the question in the answers has
    // neither, so the comparison must overlook both.
    const QList<Record> found = SrvLookup::records(c.answer, 0x1234, QStringLiteral("_API._tcp.directory.test."));
    // Fatal, because the loop below uses an index into `found` for `c.records` as well.
    ASSERT_EQ(found.size(), c.records.size()) << c.name;
    for (qsizetype i = 0; i < found.size(); ++i) {
        EXPECT_EQ(found[i].target, c.records[i].target) << c.name;
        EXPECT_EQ(found[i].port, c.records[i].port) << c.name;
        EXPECT_EQ(found[i].priority, c.records[i].priority) << c.name;
        EXPECT_EQ(found[i].weight, c.records[i].weight) << c.name;
    }
}

// Offsets count from the start of the message. "directory" begins at 12 + 5 + 5 = 22, so 0xC00C +
// 10 completes "srv" to srv.directory.test. The target that points at itself sits at 12 + 30 + 18
// = 60: 12 bytes of record head and 6 of priority, weight and port come before it. Following it
// without a limit would never end. Flags 0x0100 lack the response bit, and 0x8183 carries error
// code 3.
INSTANTIATE_TEST_SUITE_P(Table, SrvAnswers, testing::Values(
    AnswerCase{"two records", answer(0x1234, {srv(10, 1, 443, name({"de1", "example"})), srv(20, 5, 8443, name({"nl1", "example"}))}),
               {{QStringLiteral("de1.example"), 443, 10, 1}, {QStringLiteral("nl1.example"), 8443, 20, 5}}},
    AnswerCase{"a target compressed against the question", answer(0x1234, {srv(1, 2, 3, QByteArray("\x03" "srv", 4) + u16(0xC00C + 10))}),
               {{QStringLiteral("srv.directory.test"), 3, 1, 2}}},
    AnswerCase{"another question's id", answer(0x4321, {srv(10, 1, 443, name({"de1", "example"}))}), {}},
    AnswerCase{"a question, not an answer", answer(0x1234, {srv(10, 1, 443, name({"de1", "example"}))}, 0x0100), {}},
    AnswerCase{"a name error", answer(0x1234, {}, 0x8183), {}},
    AnswerCase{"another name's answer",
               u16(0x1234) + u16(0x8180) + u16(1) + u16(1) + u16(0) + u16(0) + name({"_api", "_tcp", "evil", "test"}) + u16(33) + u16(1)
                   + srv(10, 1, 443, name({"de1", "example"})),
               {}},
    AnswerCase{"cut short", answer(0x1234, {srv(10, 1, 443, name({"de1", "example"}))}).chopped(5), {}},
    AnswerCase{"a target that points at itself", answer(0x1234, {srv(1, 1, 1, u16(0xC000 + 12 + quint16(question.size()) + 18))}), {}},
    AnswerCase{"too short for a header", QByteArray("\x12\x34\x81", 3), {}},
    AnswerCase{"an empty answer", QByteArray(), {}}),
    [](const testing::TestParamInfo<AnswerCase> &info) {
        // GoogleTest accepts just letters, digits and underscores in a test's name, so "two
        // records" becomes two_records. Rows must still differ after this, as names may not
        // repeat.
        std::string text = info.param.name;
        for (char &ch : text)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return text;
    });

// A name server on loopback: it answers each question with what `reply` makes of its id.
class LoopbackNameServer {
public:
    explicit LoopbackNameServer(std::function<std::optional<QByteArray>(quint16 id)> reply) : m_reply(std::move(reply))
    {
        // Port 0 lets the system pick a free one, which port() then reports.
        m_socket.bind(QHostAddress::LocalHost, 0);
        QObject::connect(&m_socket, &QUdpSocket::readyRead, &m_socket, [this] {
            // Empties the queue, since one readyRead may stand for several datagrams. This runs on
            // the event loop, so a test gets its answer only while it waits.
            while (m_socket.hasPendingDatagrams()) {
                const QNetworkDatagram asked = m_socket.receiveDatagram();
                const QByteArray data = asked.data();
                ++questions;
                lastQuestion = data;
                if (data.size() < 2)
                    continue;
                // The id is the first two bytes: 0x12 and 0x34 give 0x1234. The casts to quint8
                // keep bytes above 0x7F from turning negative. Without a reply nothing is sent.
                if (const std::optional<QByteArray> reply = m_reply(quint16((quint8(data[0]) << 8) | quint8(data[1]))))
                    m_socket.writeDatagram(*reply, asked.senderAddress(), asked.senderPort());
            }
        });
    }
    [[nodiscard]] quint16 port() const { return m_socket.localPort(); }
    int questions = 0;
    QByteArray lastQuestion;

private:
    QUdpSocket m_socket;
    std::function<std::optional<QByteArray>(quint16)> m_reply;
};

TEST(SrvLookup, AsksTheNameServerAndHandsOverItsRecords)
{
    LoopbackNameServer server([](quint16 id) { return answer(id, {srv(10, 1, 443, name({"de1", "example"}))}); });
    SrvLookup lookup(QStringLiteral("_api._tcp.directory.test."), QHostAddress::LocalHost, server.port());
    std::optional<QList<Record>> found;
    QObject::connect(&lookup, &SrvLookup::finished, [&](const QList<Record> &records) { found = records; });
    lookup.lookup();
    EXPECT_FALSE(found) << "never inside the call";
    ASSERT_TRUE(PeerTools::waitFor([&] { return found.has_value(); }, 10000));
    ASSERT_EQ(found->size(), 1);
    EXPECT_EQ(found->first().target, QStringLiteral("de1.example"));
    EXPECT_EQ(server.questions, 1);
    // The question as the wire has it: recursion desired, one SRV question in class IN.
    EXPECT_EQ(server.lastQuestion.mid(2), QByteArray("\x01\x00\x00\x01\x00\x00\x00\x00\x00\x00", 10) + question);
}

TEST(SrvLookup, AnAnswerToAnotherQuestionIsIgnoredAndAbortEndsWithNone)
{
    // A forged answer with a guessed id must not end the lookup.
    LoopbackNameServer server([](quint16 id) { return answer(quint16(id + 1), {srv(10, 1, 443, name({"evil", "example"}))}); });
    SrvLookup lookup(QStringLiteral("_api._tcp.directory.test"), QHostAddress::LocalHost, server.port());
    int ends = 0;
    QList<Record> found;
    QObject::connect(&lookup, &SrvLookup::finished, [&](const QList<Record> &records) {
        ++ends;
        found = records;
    });
    lookup.lookup();
    ASSERT_TRUE(PeerTools::waitFor([&] { return server.questions == 1; }, 10000));
    // The condition never holds, so this simply runs the event loop for 200 ms, time for the wrong
    // answer to arrive and be dropped.
    PeerTools::waitFor([] { return false; }, 200);
    EXPECT_EQ(ends, 0);
    lookup.abort();
    // The second abort must not report an end again; `ends` stays at 1.
    lookup.abort();
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(found.isEmpty());
}

TEST(SrvLookup, ANameNoDnsNameCanBeEndsWithNone)
{
    LoopbackNameServer server([](quint16) { return std::nullopt; });
    // An empty name, an empty label between two dots, and a label of 64 characters, one above the
    // limit of 63.
    for (const QString &bad : {QString(), QStringLiteral("a..b"), QString(64, u'x') + QStringLiteral(".test")}) {
        SrvLookup lookup(bad, QHostAddress::LocalHost, server.port());
        std::optional<QList<Record>> found;
        QObject::connect(&lookup, &SrvLookup::finished, [&](const QList<Record> &records) { found = records; });
        lookup.lookup();
        ASSERT_TRUE(PeerTools::waitFor([&] { return found.has_value(); }, 10000)) << bad.toStdString();
        EXPECT_TRUE(found->isEmpty());
    }
    // The names are refused before anything goes out on the network.
    EXPECT_EQ(server.questions, 0);
}

} // namespace
