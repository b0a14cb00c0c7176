/*
 * Checks a stream connection from the request bytes it builds to the events it ends with. The
 * first part is table-driven and needs no network: addresses become request text or a refusal, and
 * errors become Ukrainian and English text. The rest runs real connections, mostly against a
 * loopback HTTP fixture: a test sets a route, opens the address through a recorder, waits for the
 * end or some other condition, and then reads the recorded events. Routes have to be in place
 * before the open, and a wait has to succeed before the results are read, because the connection
 * works on the recorder's queue and not on the test's thread. Later groups cover redirects,
 * cancelling, and connects that are refused or never complete.
 */
#include "Support/Bytes.h"
#include "Velumora/Audio/StreamConnection.h"

#include "Support/HttpFixture.h"
#include "Support/QtPrinters.h"
#include "Support/StreamRecorder.h"
#include "VelumoraCore/Localization.h"
#include "VelumoraCore/UserAgent.h"

#include <gtest/gtest.h>

#include <QNetworkReply>
#include <QTcpServer>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

using namespace std::chrono_literals;
using Event = StreamConnection::Event;
using Failure = StreamConnection::Failure;
using Response = HttpFixture::Response;

namespace {

// --- The request ---

struct RequestCase {
    // Also becomes part of the test's name through the lambda at the end of the table, so it must
    // be unique and hold nothing but letters, digits and underscores, as GoogleTest demands.
    const char *name;
    QUrl url;
    const char *target; // nullptr: refused as a bad address
    // The Host field's expected value, port included where one is sent. Refused cases leave it
    // empty, as the test returns before reading it.
    const char *host = "";
};

// GoogleTest uses this to print the parameter; without it a failure would show the struct as raw
// bytes.
std::ostream &operator<<(std::ostream &out, const RequestCase &c)
{
    return out << c.name;
}

// Strict mode makes QUrl reject malformed text instead of repairing it, so a case tests the
// address exactly as it is written in the table.
QUrl strict(const char *text)
{
    return QUrl(QString::fromUtf8(text), QUrl::StrictMode);
}

// Decoded mode takes the path literally, so a carriage return and line feed end up in the URL as
// real characters. Parsing a whole address would not be a plain way to get them there. The
// LineBreakInPathEncoded case relies on this: its "\r\n" must leave the request builder as
// "%0D%0A".
QUrl withDecodedPath(const char *path)
{
    QUrl url(QStringLiteral("http://example.com"));
    url.setPath(QString::fromUtf8(path), QUrl::DecodedMode);
    return url;
}

// Adds nothing to the base class; it exists to tie the parameter type to the suite name.
class StreamConnectionRequest : public testing::TestWithParam<RequestCase> {};

TEST_P(StreamConnectionRequest, IsBuiltFromTheAddress)
{
    const RequestCase &c = GetParam();
    // The agent text is passed in, so the expected request can spell it out whatever version the
    // program has.
    const std::optional<QByteArray> request = StreamConnection::request(c.url, QStringLiteral("Velumora/2.3 (Linux)"));
    // A null target marks an address that must give no request at all. The early return keeps the
    // null pointer away from the comparison below, which would build a byte array from it.
    if (!c.target) {
        // If a request was built after all, its text is printed with the failure.
        EXPECT_FALSE(request.has_value()) << request.value_or("").toStdString();
        return;
    }
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(*request, "GET " + QByteArray(c.target) + " HTTP/1.0\r\nHost: " + QByteArray(c.host)
                            + "\r\nUser-Agent: Velumora/2.3 (Linux)\r\nAccept: */*\r\nIcy-MetaData: 1\r\nConnection: close\r\n\r\n");
}

// The port shows up in the Host field when it is not the scheme's own default: 80 is kept for
// https and 443 for http, while an address without a port sends none. An empty path becomes "/",
// yet an empty query keeps its question mark. Hosts go out in ASCII form, and IPv6 addresses stay
// in brackets.
INSTANTIATE_TEST_SUITE_P(Table, StreamConnectionRequest, testing::Values(
    RequestCase{"PlainDefaultPort", strict("http://example.com/live"), "/live", "example.com"},
    RequestCase{"EmptyPath", strict("http://example.com"), "/", "example.com"},
    RequestCase{"PortEscapeAndQuery", strict("http://example.com:8000/a%20b?x=1"), "/a%20b?x=1", "example.com:8000"},
    RequestCase{"EmptyQueryKept", strict("http://example.com/x?"), "/x?", "example.com"},
    RequestCase{"SecureDefaultPort", strict("https://example.com/live"), "/live", "example.com"},
    RequestCase{"SecureOnPort80", strict("https://example.com:80/"), "/", "example.com:80"},
    RequestCase{"PlainOnPort443", strict("http://example.com:443/"), "/", "example.com:443"},
    RequestCase{"IcyIsPlain", strict("icy://example.com/live"), "/live", "example.com"},
    RequestCase{"SchemeInAnyCase", strict("ICY://example.com:8000/live"), "/live", "example.com:8000"},
    RequestCase{"NoSchemeIsHttp", strict("//example.com/live"), "/live", "example.com"},
    RequestCase{"Ipv6Bracketed", strict("http://[::1]:8000/live"), "/live", "[::1]:8000"},
    RequestCase{"Ipv6DefaultPort", strict("http://[2001:db8::1]/"), "/", "[2001:db8::1]"},
    RequestCase{"InternationalHostInAsciiForm", strict("http://пример.укр/"), "/", "xn--e1afmkfd.xn--j1amh"},
    RequestCase{"NonAsciiPathEncoded", strict("http://example.com/радіо"), "/%D1%80%D0%B0%D0%B4%D1%96%D0%BE", "example.com"},
    // A line break or blank in the path goes out encoded, never as a line of its own.
    RequestCase{"LineBreakInPathEncoded", withDecodedPath("/a\r\nX-Injected: 1"), "/a%0D%0AX-Injected:%201", "example.com"},
    RequestCase{"OtherScheme", strict("ftp://example.com/live"), nullptr},
    RequestCase{"FileAddress", QUrl::fromLocalFile(QStringLiteral("/tmp/x.mp3")), nullptr},
    RequestCase{"NoHost", strict("http:///live"), nullptr},
    RequestCase{"NotAnAddressAtAll", strict("live"), nullptr},
    RequestCase{"Invalid", strict("http://exa mple.com/"), nullptr},
    RequestCase{"PortOutOfRange", strict("http://example.com:70000/"), nullptr}),
    [](const testing::TestParamInfo<RequestCase> &info) { return std::string(info.param.name); });

// An empty version is reported as "dev". The standard agent is checked at both ends and not in the
// middle, so the test holds for whatever version the program was built with.
TEST(UserAgent, NamesTheProgramVersionAndSystem)
{
    EXPECT_EQ(UserAgent::forVersion(QStringLiteral("2.3")), QStringLiteral("Velumora/2.3 (Linux)"));
    EXPECT_EQ(UserAgent::forVersion(QString()), QStringLiteral("Velumora/dev (Linux)"));
    EXPECT_TRUE(UserAgent::standard().startsWith(QStringLiteral("Velumora/")));
    EXPECT_TRUE(UserAgent::standard().endsWith(QStringLiteral(" (Linux)")));
    EXPECT_STREQ(UserAgent::probe, "Velumora/probe");
}

// --- Failure texts ---

// Every failure reaches the listener in the interface's language; a network error's kind is read
// from its code (a socket's and a reply's differ), its library's words kept for the event log.
struct TextCase {
    const char *name;
    StreamConnection::Error error;
    // Expected text with "uk" installed; the wrapped error has to give the same text as the
    // failure inside it.
    QString ukrainian;
    QString english;
};

// Prints a case by its name in failure messages, as for the request table.
std::ostream &operator<<(std::ostream &out, const TextCase &c)
{
    return out << c.name;
}

class StreamConnectionFailureText : public testing::TestWithParam<TextCase> {
protected:
    // The test body leaves English installed, while later tests, KeepsItsTypeAndText among them,
    // compare Ukrainian text without installing a language themselves. Doing this in TearDown
    // restores it even when an assertion has ended the body early.
    void TearDown() override { (void)Localization::install(QStringLiteral("uk")); }
};

// One error object has to answer in both languages, so its description must be looked up at the
// time of the call. Text stored when the error was made would pass one half and fail the other.
TEST_P(StreamConnectionFailureText, IsTranslated)
{
    const TextCase &c = GetParam();
    // Asking for a type the error does not hold gives null, so at most one of these two pointers
    // is set, and the checks below depend on which.
    const Failure *failure = c.error.get<Failure>();
    const NetworkError *network = c.error.get<NetworkError>();
    ASSERT_TRUE(Localization::install(QStringLiteral("uk")));
    if (failure)
        EXPECT_EQ(failure->description(), c.ukrainian);
    EXPECT_EQ(c.error.description(), c.ukrainian);
    ASSERT_TRUE(Localization::install(QStringLiteral("en")));
    if (failure)
        EXPECT_EQ(failure->description(), c.english);
    EXPECT_EQ(c.error.description(), c.english);
    // Only a network error has a detail: the library's own untranslated message. For a Failure the
    // detail must be empty.
    EXPECT_EQ(c.error.detail(), network ? network->message : QString());
}

using Layer = NetworkError::Layer;

// The socket and reply enumerations number the same faults differently: an unknown host is 2 for
// QAbstractSocket and 3 for QNetworkReply. The layer stored beside the code decides which
// numbering applies, so both layers appear here with the same expected texts. Codes without a text
// of their own, such as the two "Other" cases, fall back to the general "Could not connect to the
// server". A status failure carries its number into the sentence.
INSTANTIATE_TEST_SUITE_P(Table, StreamConnectionFailureText, testing::Values(
    TextCase{"Status", Failure::status(302), QStringLiteral("Сервер відповів кодом 302"), QStringLiteral("The server answered with code 302")},
    TextCase{"NotAudio", Failure::notAudio(QStringLiteral("text/html")), QStringLiteral("За адресою немає звуку"), QStringLiteral("There is no audio at this address")},
    TextCase{"BadAddress", Failure::badAddress(), QStringLiteral("Неправильна адреса потоку"), QStringLiteral("Invalid stream address")},
    TextCase{"TooManyRedirects", Failure::tooManyRedirects(), QStringLiteral("Забагато переадресацій"), QStringLiteral("Too many redirects")},
    TextCase{"Timeout", Failure::timeout(), QStringLiteral("Сервер не відповідає"), QStringLiteral("The server is not responding")},
    TextCase{"InsecureRedirect", Failure::insecureRedirect(), QStringLiteral("Захищена адреса переадресувала на незахищену"),
             QStringLiteral("A secure address redirected to an insecure one")},
    TextCase{"SocketRefused", NetworkError{int(QAbstractSocket::ConnectionRefusedError), QStringLiteral("Connection refused"), Layer::socket},
             QStringLiteral("Сервер не приймає з’єднання"), QStringLiteral("The server refuses the connection")},
    TextCase{"SocketClosed", NetworkError{int(QAbstractSocket::RemoteHostClosedError), QStringLiteral("Remote host closed"), Layer::socket},
             QStringLiteral("Сервер закрив з’єднання"), QStringLiteral("The server closed the connection")},
    TextCase{"SocketHostNotFound", NetworkError{int(QAbstractSocket::HostNotFoundError), QStringLiteral("Host not found"), Layer::socket},
             QStringLiteral("Сервер не знайдено"), QStringLiteral("Server not found")},
    TextCase{"SocketTimeout", NetworkError{int(QAbstractSocket::SocketTimeoutError), QStringLiteral("The connection timed out"), Layer::socket},
             QStringLiteral("Сервер не відповідає"), QStringLiteral("The server is not responding")},
    TextCase{"SocketTls", NetworkError{int(QAbstractSocket::SslHandshakeFailedError), QStringLiteral("SSL handshake failed"), Layer::socket},
             QStringLiteral("Не вдалося встановити захищене з’єднання"), QStringLiteral("A secure connection could not be made")},
    TextCase{"SocketOther", NetworkError{int(QAbstractSocket::NetworkError), QStringLiteral("Network unreachable"), Layer::socket},
             QStringLiteral("Не вдалося з’єднатися з сервером"), QStringLiteral("Could not connect to the server")},
    // Code 1 is a closed connection on a socket, a refusal on a reply.
    TextCase{"ReplyRefused", NetworkError{int(QNetworkReply::ConnectionRefusedError), QStringLiteral("Connection refused"), Layer::reply},
             QStringLiteral("Сервер не приймає з’єднання"), QStringLiteral("The server refuses the connection")},
    TextCase{"ReplyHostNotFound", NetworkError{int(QNetworkReply::HostNotFoundError), QStringLiteral("Host example.invalid not found"), Layer::reply},
             QStringLiteral("Сервер не знайдено"), QStringLiteral("Server not found")},
    TextCase{"ReplyTls", NetworkError{int(QNetworkReply::SslHandshakeFailedError), QStringLiteral("SSL handshake failed"), Layer::reply},
             QStringLiteral("Не вдалося встановити захищене з’єднання"), QStringLiteral("A secure connection could not be made")},
    TextCase{"ReplyOther", NetworkError{int(QNetworkReply::ProtocolFailure), QStringLiteral("Protocol failure"), Layer::reply},
             QStringLiteral("Не вдалося з’єднатися з сервером"), QStringLiteral("Could not connect to the server")}),
    [](const testing::TestParamInfo<TextCase> &info) { return std::string(info.param.name); });

// Goes through the three kinds an error can hold here: a parse error, a network error and a
// failure. Each must come back out as the type that was put in.
TEST(StreamConnectionError, KeepsItsTypeAndText)
{
    const StreamConnection::Error parse(ResponseHead::ParseError::tooLong);
    ASSERT_NE(parse.get<ResponseHead::ParseError>(), nullptr);
    EXPECT_EQ(*parse.get<ResponseHead::ParseError>(), ResponseHead::ParseError::tooLong);
    // A different type must give null, not a converted value; callers tell the kinds apart this
    // way.
    EXPECT_EQ(parse.get<Failure>(), nullptr);
    EXPECT_FALSE(parse.description().isEmpty());
    // The layer is left out. Code 0 means a refused connection among the socket errors but no
    // error among the reply errors, so the refusal text expected below shows that the default
    // layer is the socket.
    const StreamConnection::Error network(StreamConnection::NetworkError{0, QStringLiteral("Connection refused")});
    EXPECT_EQ(network.description(), QStringLiteral("Сервер не приймає з’єднання"));
    EXPECT_EQ(network.detail(), QStringLiteral("Connection refused"));
    const StreamConnection::Error failure(Failure::status(404));
    ASSERT_NE(failure.get<Failure>(), nullptr);
    EXPECT_EQ(*failure.get<Failure>(), Failure::status(404));
}

// --- Against a loopback server ---

// Audio with a title block after every interval; the titles come in order, then empty blocks.
struct IcyStream {
    // Audio bytes between two blocks; it has to match the icy-metaint value the server announces.
    qint64 interval = 0;
    QByteArray bytes; // as sent
    QByteArray audio; // what must come out
    // One map for each title. Zero length bytes add nothing here, since they must not be reported
    // as metadata.
    QList<QHash<QString, QString>> metadata;
    QList<qsizetype> positions; // audio bytes before each block
};

// Makes audio in which a lost, doubled or shifted byte shows up. The factor 31 is odd, so the
// values repeat only after 256 bytes, and the seed moves the start: seed 0 begins 0, 31, 62 and
// seed 1 begins 17, 48, 79.
QByteArray pattern(qsizetype size, int seed)
{
    QByteArray bytes(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 31 + seed * 17) & 0xff);
    return bytes;
}

// Builds the sent bytes and the expected results side by side, so a test can compare what came out
// with the matching field. The first intervals are followed by one title each; once the titles run
// out, a single zero byte follows instead.
IcyStream icyStream(qint64 interval, int intervals, const QList<QByteArray> &titles)
{
    IcyStream stream;
    stream.interval = interval;
    for (int n = 0; n < intervals; ++n) {
        // The interval's number is the seed, so neighbouring intervals differ and swapped ones
        // would be noticed.
        const QByteArray audio = pattern(interval, n);
        stream.bytes += audio;
        stream.audio += audio;
        if (n < titles.size()) {
            const QByteArray text = "StreamTitle='" + titles[n] + "';";
            // The length byte counts units of 16 bytes, so the size is rounded up and the rest
            // filled with zeros. For the title "A - B" the text is 20 bytes: (20 + 15) / 16 gives
            // 2, and 32 - 20 = 12 zeros follow.
            const qsizetype length = (text.size() + 15) / 16;
            stream.bytes += char(length);
            stream.bytes += text + QByteArray(length * 16 - text.size(), '\0');
            stream.metadata.append({{QStringLiteral("StreamTitle"), QString::fromUtf8(titles[n])}});
            // Taken after this interval's audio was added, so with an interval of 16000 the
            // positions are 16000, 32000 and so on. Block bytes are not counted.
            stream.positions.append(stream.audio.size());
        } else {
            // A length of zero means that no block follows; the next byte is audio again.
            stream.bytes += char(0);
        }
    }
    return stream;
}

// Gives the head alone; the caller adds the body. The interval must be the one the body was built
// with, or audio would be cut in the wrong places and read as titles.
Response icyAnswer(const QByteArray &statusLine, qint64 interval)
{
    return Response(statusLine).header("Content-Type", "audio/mpeg").header("icy-metaint", QByteArray::number(interval));
}

// Shared by the loopback tests: a fresh server and a fresh recorder for each test, so request
// counts and events start from nothing.
class StreamConnectionServed : public testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test runs against a server
    // that has no port.
    void SetUp() override { ASSERT_TRUE(server.isListening()) << server.errorString().toStdString(); }
    // Checked after each test of this fixture, whatever the body looked at. The recorder answers
    // with a text, which must be empty and is printed if it is not.
    void TearDown() override { EXPECT_EQ(recorder.brokenPromise(), ""); }

    HttpFixture server;
    // Declared after the server and therefore destroyed before it, so the server outlives the
    // recorder that connects to it.
    StreamRecorder recorder;
};

TEST_F(StreamConnectionServed, SendsOneGetWithTheIcyHeaders)
{
    // The route is named without the query, while the request below has one; the fixture still
    // finds it, and the query is checked in the request line.
    server.route("/live", Response::ok("x", "audio/mpeg"));
    recorder.open(server.url(QStringLiteral("/live?x=1")));
    ASSERT_TRUE(recorder.waitForEnd());
    // Has to be an assertion that stops the test, since the next line takes the first request from
    // the list.
    ASSERT_EQ(server.requestCount(), 1);
    const HttpFixture::Request request = server.requests().front();
    EXPECT_EQ(request.requestLine, "GET /live?x=1 HTTP/1.0");
    // Lists are compared in order, so a header that is missing, extra or moved fails the test. The
    // port is part of the Host value because the fixture does not listen on port 80.
    const QList<HttpFixture::Header> expected{{"Host", "127.0.0.1:" + QByteArray::number(server.port())},
                                              {"User-Agent", "Velumora/test (Linux)"},
                                              {"Accept", "*/*"},
                                              {"Icy-MetaData", "1"},
                                              {"Connection", "close"}};
    EXPECT_EQ(request.headers, expected);
    EXPECT_TRUE(request.body.isEmpty());
}

// Stands outside the shared fixture because it needs a server made with other options.
TEST(StreamConnectionIpv6, HostFieldIsBracketed)
{
    HttpFixture server(HttpFixture::Options{HttpFixture::Security::plain, true});
    // A machine without an IPv6 loopback cannot run this, and that is no fault of the connection,
    // so the test is skipped instead of failing.
    if (!server.listensOnIpv6())
        GTEST_SKIP() << "no IPv6 loopback on this machine";
    server.route("/live", Response::ok("x", "audio/mpeg"));
    StreamRecorder recorder;
    recorder.open(server.urlIpv6(QStringLiteral("/live")));
    ASSERT_TRUE(recorder.waitForEnd());
    ASSERT_EQ(server.requestCount(), 1);
    // The brackets keep the colons of the address apart from the one before the port.
    EXPECT_EQ(server.requests().front().header("Host"), "[::1]:" + QByteArray::number(server.port()));
    EXPECT_EQ(server.requests().front().peerAddress, QStringLiteral("::1"));
    EXPECT_EQ(recorder.audio(), "x");
}

TEST_F(StreamConnectionServed, IcyAnswerGivesHeadThenAudioAndTitlesInStreamOrder)
{
    // Twelve intervals make 192000 audio bytes. Blocks follow the first three; the other nine are
    // followed by a zero length byte.
    const IcyStream stream = icyStream(16000, 12, {"Band - First", "Band - Second", "Гурт - Третя"});
    // Pieces of 7000 bytes do not line up with the interval of 16000: the first block starts
    // inside the third piece, which covers bytes 14000 to 20999. The reader therefore has to carry
    // its place in the interval from one piece to the next.
    server.route("/live", icyAnswer("ICY 200 OK", 16000).writeInPieces(stream.bytes, 7000, 0ms).close());
    recorder.open(server.url(QStringLiteral("/live")));
    ASSERT_TRUE(recorder.waitForEnd());
    const std::optional<Event::Head> head = recorder.head();
    ASSERT_TRUE(head.has_value());
    EXPECT_EQ(head->protocolName, QStringLiteral("ICY"));
    EXPECT_EQ(head->statusCode, 200);
    EXPECT_EQ(head->metaInterval, 16000);
    EXPECT_FALSE(head->codec.has_value()) << "the owner guesses it";
    EXPECT_EQ(head->url, server.url(QStringLiteral("/live")));
    EXPECT_EQ(recorder.audio(), stream.audio);
    EXPECT_EQ(recorder.metadata(), stream.metadata);
    // Comparing audio and titles separately would miss a title that is delivered too early or too
    // late; the positions tie the two together.
    EXPECT_EQ(recorder.metadataPositions(), stream.positions);
    EXPECT_FALSE(recorder.endError().has_value());
}

// A head without an interval: the bytes are all audio, even those that look like a block.
TEST_F(StreamConnectionServed, AnswerWithoutIntervalIsAllAudio)
{
    // The four intervals are 64 bytes of audio, the one block takes 1 + 32 bytes, and three zero
    // length bytes follow: 100 bytes in all. Without an announced interval each of them must come
    // out as audio.
    const IcyStream stream = icyStream(16, 4, {"A - B"});
    server.route("/live", Response("HTTP/1.0 200 OK").header("Content-Type", "audio/aac").write(stream.bytes).close());
    recorder.open(server.url(QStringLiteral("/live")));
    ASSERT_TRUE(recorder.waitForEnd());
    EXPECT_EQ(recorder.audio(), stream.bytes);
    EXPECT_TRUE(recorder.metadata().isEmpty());
}

TEST_F(StreamConnectionServed, BodyBytesInTheHeadsReadFollowTheHead)
{
    // Head, audio and blocks are written as one piece. StreamTitle='x'; is exactly 16 bytes, so
    // its length byte is 1 and needs no padding. After "efgh" comes a zero length byte, and "ij"
    // is an interval cut short by the close.
    server.route("/live", Response::raw(raw("ICY 200 OK\r\nicy-metaint: 4\r\n\r\nabcd\1StreamTitle='x';efgh\0ij")).close());
    recorder.open(server.url(QStringLiteral("/live")));
    ASSERT_TRUE(recorder.waitForEnd());
    const std::vector<Event> events = recorder.events();
    ASSERT_GE(events.size(), 2u);
    EXPECT_NE(events[0].get<Event::Head>(), nullptr);
    ASSERT_NE(events[1].get<Event::Audio>(), nullptr);
    // The first audio event stops at the block, although more audio was already at hand. Joining
    // "abcd" and "efgh" would put the title in the wrong place.
    EXPECT_EQ(events[1].get<Event::Audio>()->bytes, "abcd");
    EXPECT_EQ(recorder.audio(), "abcdefghij");
    EXPECT_EQ(recorder.metadata(), (QList<QHash<QString, QString>>{{{QStringLiteral("StreamTitle"), QStringLiteral("x")}}}));
}

TEST_F(StreamConnectionServed, BlockOfZerosIsDeliveredAsAnEmptyMap)
{
    // The length byte says one unit, and that unit is all zeros. This is not the same as a length
    // of zero: a block was sent, so one event is due, with no fields in it.
    server.route("/live", Response::raw("ICY 200 OK\r\nicy-metaint: 2\r\n\r\nab" + QByteArray(1, '\1') + QByteArray(16, '\0') + "cd").close());
    recorder.open(server.url(QStringLiteral("/live")));
    ASSERT_TRUE(recorder.waitForEnd());
    EXPECT_EQ(recorder.metadata(), (QList<QHash<QString, QString>>{{}}));
    EXPECT_EQ(recorder.audio(), "abcd");
}

// Chunk framing and ICY blocks both removed, with every chunk one byte long.
TEST_F(StreamConnectionServed, ChunkedIcyStreamSplitAtEveryByte)
{
    const IcyStream stream = icyStream(32, 6, {"One - Two", "Three - Four"});
    // With one byte per chunk, the length byte, the title text and its padding arrive in chunks of
    // their own. The chunk framing has to come off first, because the interval counts only bytes
    // of the body.
    server.route("/live", icyAnswer("HTTP/1.1 200 OK", 32).header("Transfer-Encoding", "chunked").chunked(stream.bytes, {1}).close());
    recorder.open(server.url(QStringLiteral("/live")));
    ASSERT_TRUE(recorder.waitForEnd());
    EXPECT_EQ(recorder.audio(), stream.audio);
    EXPECT_EQ(recorder.metadata(), stream.metadata);
    EXPECT_FALSE(recorder.endError().has_value());
}

TEST_F(StreamConnectionServed, CloseInsideABlockDeliversTheAudioBeforeIt)
{
    const IcyStream stream = icyStream(100, 2, {"Never - Complete"});
    // The whole text is 31 bytes and would fill a block of 32, but just 10 bytes of it are sent.
    // The unfinished block must be dropped without an event, and the close still counts as a clean
    // end.
    const QByteArray cut = stream.bytes.left(100 + 1 + 10); // audio, length byte, part of the block
    server.route("/live", icyAnswer("ICY 200 OK", 100).write(cut).close());
    recorder.open(server.url(QStringLiteral("/live")));
    ASSERT_TRUE(recorder.waitForEnd());
    EXPECT_EQ(recorder.audio(), stream.audio.left(100));
    EXPECT_TRUE(recorder.metadata().isEmpty());
    EXPECT_FALSE(recorder.endError().has_value());
}

TEST_F(StreamConnectionServed, StreamThatKeepsSendingNeverTimesOut)
{
    // This answer has no close, so the client has to be the one that ends the connection.
    server.route("/live", Response("ICY 200 OK").header("Content-Type", "audio/mpeg").repeat(pattern(1000, 1), 40000));
    // The stall time is far shorter than the run, so the test passes only if arriving data keeps
    // putting the timeout off.
    recorder.open(server.url(QStringLiteral("/live")), StreamRecorder::quick(250ms));
    // Several stall periods' worth of audio.
    ASSERT_TRUE(recorder.waitFor([&] { return recorder.audioSize() >= 60000 || recorder.terminal(); }));
    EXPECT_FALSE(recorder.terminal().has_value());
    // Needed because the stream would go on; the wait after it confirms that cancelling closed the
    // socket on the server's side too.
    recorder.cancel();
    EXPECT_TRUE(server.waitForOpenConnections(0));
}

TEST_F(StreamConnectionServed, APausedConnectionReadsNothingMoreAndNeverTimesOut)
{
    server.route("/live", Response("ICY 200 OK").header("Content-Type", "audio/mpeg").repeat(pattern(1000, 1)));
    // Pauses from inside the callback, in the middle of delivery, so the pause has to take effect
    // before anything else is read.
    recorder.setOnEvent([](StreamConnection &connection, const Event &event) {
        if (event.get<Event::Audio>())
            connection.setReadingPaused(true);
    });
    recorder.open(server.url(QStringLiteral("/live")), StreamRecorder::quick(200ms));
    ASSERT_TRUE(recorder.waitFor([&] { return recorder.audioSize() > 0; }));
    // With a stall time of 200 ms, a timer left running during the pause would have ended the
    // connection by now.
    QTest::qWait(600); // three stall periods
    EXPECT_FALSE(recorder.terminal().has_value());
    EXPECT_EQ(recorder.audioEvents().size(), 1) << "nothing read after the pause";

    // Read while the connection is paused, so the number cannot grow between this line and the
    // resume.
    const qsizetype held = recorder.audioSize();
    // On the queue, so the hook is not changed under a running callback.
    recorder.queue().async([&] {
        // The hook has to go before reading resumes; otherwise the next audio event would pause
        // the connection again.
        recorder.setOnEvent({});
        recorder.source().setReadingPaused(false);
    });
    // Far more than could be left over from the first read, so the connection must really be
    // reading from the socket again. Stopping at a terminal event lets a broken run fail at the
    // next line and not by waiting.
    ASSERT_TRUE(recorder.waitFor([&] { return recorder.audioSize() > held + 200000; }));
    EXPECT_FALSE(recorder.terminal().has_value());
    // The stream came on in order: every byte is the pattern's next one.
    EXPECT_EQ(recorder.audio().left(3000), pattern(1000, 1).repeated(3));
}

TEST_F(StreamConnectionServed, ACloseWhilePausedEndsOnceTheRestIsRead)
{
    // 200000 bytes, more than one audio event is expected to carry, so that unread audio is still
    // waiting when the server closes.
    const QByteArray body = pattern(1000, 1).repeated(200);
    server.route("/live", Response("ICY 200 OK").header("Content-Type", "audio/mpeg").write(body).close());
    recorder.setOnEvent([](StreamConnection &connection, const Event &event) {
        if (event.get<Event::Audio>())
            connection.setReadingPaused(true);
    });
    recorder.open(server.url(QStringLiteral("/live")), StreamRecorder::quick(200ms));
    ASSERT_TRUE(recorder.waitFor([&] { return recorder.audioSize() > 0; }));
    // Two stall periods. Neither the server's close nor the stall timer may produce an end while
    // audio is still unread.
    QTest::qWait(400);
    EXPECT_FALSE(recorder.terminal().has_value()) << "the end waits behind the unread audio";
    recorder.queue().async([&] {
        recorder.setOnEvent({});
        recorder.source().setReadingPaused(false);
    });
    // The end may come only after the remaining audio, so at this point the body must be complete
    // to the last byte.
    ASSERT_TRUE(recorder.waitForEnd());
    EXPECT_EQ(recorder.audio(), body);
    EXPECT_FALSE(recorder.endError().has_value());
}

// --- Outcomes: one answer, one terminal event ---

enum class Expect { cleanEnd, failure, parseError, playlist, hls };

// A row gives its values by position, so fields have to keep this order. Fields at the end may be
// left out and then take the defaults below.
struct OutcomeCase {
    const char *name;
    // A function, so the answer is made when the case runs, by which time the server exists and
    // can be handed in.
    std::function<Response(const HttpFixture &)> answer;
    Expect expect;
    // Compared when a failure is expected, and also used to pick out the notAudio cases for the
    // check on the head.
    Failure failure = {};
    // Read only when a parse error is expected. Other rows fill it in just to reach the fields
    // behind it.
    ResponseHead::ParseError parseError = ResponseHead::ParseError::notAResponse;
    // The extension matters to some rows: "/list.m3u" and "/live.m3u8" mark a playlist where the
    // content type does not.
    const char *path = "/s";
    // The stall time given to the connection. Rows that expect a timeout shorten it so that they
    // finish quickly.
    std::chrono::milliseconds stall = 3000ms;
    QList<QString> streams = {}; // playlist: relative to the server's base address when they start with "/"
};

std::ostream &operator<<(std::ostream &out, const OutcomeCase &c)
{
    return out << c.name;
}

// Gives a body of exactly the asked size, as the limit cases need: the opening tags take 12 bytes,
// so text(100) adds 88 letters. A size below 12 would still give the 12 bytes.
QByteArray text(qsizetype size)
{
    QByteArray bytes = "<html><body>";
    bytes += QByteArray(size - bytes.size(), 'a');
    return bytes;
}

// The second entry is relative on purpose: it must come back resolved against the address the
// playlist was fetched from.
const QByteArray plsBody = "[playlist]\nNumberOfEntries=2\nFile1=http://one.example/live\nFile2=/relative.mp3\n";
// It starts like a plain M3U list, but the EXT-X tags make it an HLS playlist. It must be handed
// over as text, and "seg1.ts" must not be taken for a stream address.
const QByteArray hlsBody = "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXT-X-MEDIA-SEQUENCE:1\n#EXTINF:2,\nseg1.ts\n";

// The table is built once, on the first call, and then shared by reference. A close before or
// inside the head counts as a clean end, while a stall at the same points is a timeout. A redirect
// status without a usable Location ends as a plain status failure, but a well-formed Location with
// a foreign scheme is a bad address.
const std::vector<OutcomeCase> &outcomeCases()
{
    // The two limit rows sit on either side of 524288 bytes, which is 512 KiB. At exactly that
    // size the connection goes on waiting and the 500 ms stall ends it with a timeout. One byte
    // more has to end it at once with notAudio; the 30 s stall in that row makes sure a timeout
    // cannot be the cause. The content type in a notAudio failure keeps its parameters but comes
    // back in lower case, as "application/XML" shows.
    static const std::vector<OutcomeCase> cases = {
        {"AudioClosedByServer", [](auto &) { return Response::ok("audio", "audio/mpeg"); }, Expect::cleanEnd},
        {"NoContentTypeIsAudio", [](auto &) { return Response("HTTP/1.0 200 OK").write("abc").close(); }, Expect::cleanEnd},
        {"CloseBeforeAnyByte", [](auto &) { return Response::raw().close(); }, Expect::cleanEnd},
        {"CloseInsideTheHead", [](auto &) { return Response::raw("HTTP/1.0 200 OK\r\nContent-").close(); }, Expect::cleanEnd},
        {"NotFound", [](auto &) { return Response::notFound(); }, Expect::failure, Failure::status(404)},
        {"ServerError", [](auto &) { return Response("HTTP/1.0 500 Internal Server Error").close(); }, Expect::failure, Failure::status(500)},
        {"IcyStatusOtherThan200", [](auto &) { return Response("ICY 401 Service Unavailable").close(); }, Expect::failure, Failure::status(401)},
        {"RedirectWithoutLocation", [](auto &) { return Response("HTTP/1.0 302 Found").close(); }, Expect::failure, Failure::status(302)},
        {"RedirectWithEmptyLocation", [](auto &) { return Response("HTTP/1.0 301 Moved").header("Location", "").close(); }, Expect::failure,
         Failure::status(301)},
        {"RedirectToUnparsableLocation", [](auto &) { return Response("HTTP/1.0 307 Temporary").header("Location", "http://a b/").close(); },
         Expect::failure, Failure::status(307)},
        {"RedirectToOtherScheme", [](auto &) { return Response::redirect("ftp://127.0.0.1/x"); }, Expect::failure, Failure::badAddress()},
        {"TextBodyWithoutStream", [](auto &) { return Response::ok(text(2000), "text/html; charset=utf-8"); }, Expect::failure,
         Failure::notAudio(QStringLiteral("text/html; charset=utf-8"))},
        {"XmlBodyWithoutStream", [](auto &) { return Response::ok("<a/>", "application/XML"); }, Expect::failure,
         Failure::notAudio(QStringLiteral("application/xml"))},
        {"IcyStatusWithHtmlBody", [](auto &) { return Response("ICY 200 OK").header("Content-Type", "text/html").write(text(100)).close(); },
         Expect::failure, Failure::notAudio(QStringLiteral("text/html"))},
        // More than the collecting limit ends at once, while the server still holds the line open.
        {"CollectedBodyOverLimit", [](auto &) { return Response("HTTP/1.0 200 OK").header("Content-Type", "text/html").write(text(524289)).stall(); },
         Expect::failure, Failure::notAudio(QStringLiteral("text/html")), ResponseHead::ParseError::notAResponse, "/s", 30000ms},
        {"CollectedBodyAtLimitWaits", [](auto &) { return Response("HTTP/1.0 200 OK").header("Content-Type", "text/html").write(text(524288)).stall(); },
         Expect::failure, Failure::timeout(), ResponseHead::ParseError::notAResponse, "/s", 500ms},
        {"NoHeadButHtml", [](auto &) { return Response::raw("<!DOCTYPE html><html></html>").close(); }, Expect::parseError, {},
         ResponseHead::ParseError::notAResponse},
        {"HeadOver16KiB", [](auto &) { return Response("HTTP/1.0 200 OK").header("X-Padding", QByteArray(17000, 'p')); }, Expect::parseError, {},
         ResponseHead::ParseError::tooLong},
        {"StallBeforeTheHead", [](auto &) { return Response::raw().stall(); }, Expect::failure, Failure::timeout(), ResponseHead::ParseError::notAResponse,
         "/s", 300ms},
        {"StallInsideTheHead", [](auto &) { return Response::raw("ICY 200 OK\r\n").stall(); }, Expect::failure, Failure::timeout(),
         ResponseHead::ParseError::notAResponse, "/s", 300ms},
        {"StallAfterSomeAudio", [](auto &) { return Response("ICY 200 OK").header("Content-Type", "audio/mpeg").write("abc").stall(); }, Expect::failure,
         Failure::timeout(), ResponseHead::ParseError::notAResponse, "/s", 300ms},
        {"PlaylistByContentType", [](auto &) { return Response::ok(plsBody, "audio/x-scpls"); }, Expect::playlist, {}, {}, "/s", 3000ms,
         {QStringLiteral("http://one.example/live"), QStringLiteral("/relative.mp3")}},
        {"PlaylistByExtension", [](auto &) { return Response::ok("http://one.example/a\r\nhttp://two.example/b\r\n", "application/octet-stream"); },
         Expect::playlist, {}, {}, "/list.m3u", 3000ms, {QStringLiteral("http://one.example/a"), QStringLiteral("http://two.example/b")}},
        {"PlaylistAsTextPlain", [](auto &) { return Response::ok(plsBody, "text/plain"); }, Expect::playlist, {}, {}, "/s", 3000ms,
         {QStringLiteral("http://one.example/live"), QStringLiteral("/relative.mp3")}},
        {"ChunkedPlaylistSplitAtEveryByte", [](auto &) { return Response::okChunked(plsBody, {1}, "audio/x-scpls"); }, Expect::playlist, {}, {}, "/s",
         3000ms, {QStringLiteral("http://one.example/live"), QStringLiteral("/relative.mp3")}},
        {"HlsPlaylist", [](auto &) { return Response::ok(hlsBody, "application/vnd.apple.mpegurl"); }, Expect::hls},
        {"HlsPlaylistWithoutType", [](auto &) { return Response::ok(hlsBody, ""); }, Expect::hls, {}, {}, "/live.m3u8"},
    };
    return cases;
}

// Takes the server and recorder from the loopback fixture and adds the parameter through the
// interface class, since the fixture itself is not parameterised.
class StreamConnectionOutcome : public StreamConnectionServed, public testing::WithParamInterface<OutcomeCase> {};

TEST_P(StreamConnectionOutcome, EndsWithOneTerminalEvent)
{
    const OutcomeCase &c = GetParam();
    server.route(c.path, c.answer(server));
    const QUrl url = server.url(QString::fromUtf8(c.path));
    recorder.open(url, StreamRecorder::quick(c.stall));
    // The margin of 10 s on top of the stall time leaves room for the connection's own timeout to
    // fire first, so a timeout case ends with its event and not with a failed wait.
    ASSERT_TRUE(recorder.waitForEnd(c.stall + 10s));
    const Event last = *recorder.terminal();
    switch (c.expect) {
    case Expect::cleanEnd:
        ASSERT_NE(last.get<Event::End>(), nullptr);
        EXPECT_FALSE(recorder.endError().has_value()) << recorder.endError()->description().toStdString();
        break;
    case Expect::failure:
        // The message shows the error that did arrive, because a plain failed check would hide
        // whether it was of another kind or not there at all.
        ASSERT_TRUE(recorder.failure().has_value()) << (recorder.endError() ? recorder.endError()->description().toStdString() : "no error");
        EXPECT_EQ(*recorder.failure(), c.failure);
        break;
    case Expect::parseError: {
        const std::optional<StreamConnection::Error> error = recorder.endError();
        // The type is checked before the value is read, as the pointer is null for any other kind
        // of error.
        ASSERT_TRUE(error && error->get<ResponseHead::ParseError>()) << (error ? error->description().toStdString() : "no error");
        EXPECT_EQ(*error->get<ResponseHead::ParseError>(), c.parseError);
        break;
    }
    case Expect::playlist: {
        ASSERT_NE(last.get<Event::Streams>(), nullptr);
        QList<QUrl> expected;
        // The fixture's port is not known when the table is written, so entries that start with
        // "/" get the server's address here. "/relative.mp3" is thus expected as a full URL on
        // this server, and the others are taken as they are.
        for (const QString &stream : c.streams)
            expected.append(stream.startsWith(u'/') ? server.url(stream) : QUrl(stream));
        EXPECT_EQ(last.get<Event::Streams>()->urls, expected);
        break;
    }
    case Expect::hls:
        ASSERT_NE(last.get<Event::HLSPlaylist>(), nullptr);
        // Address and unchanged text are both needed, because the relative segment names in the
        // playlist mean nothing without the address it came from.
        EXPECT_EQ(last.get<Event::HLSPlaylist>()->url, url);
        EXPECT_EQ(last.get<Event::HLSPlaylist>()->text, QString::fromUtf8(hlsBody));
        break;
    }
    // Collected answers deliver no head.
    if (c.expect == Expect::playlist || c.expect == Expect::hls || c.failure.kind == Failure::Kind::notAudio) {
        EXPECT_FALSE(recorder.head().has_value());
    }
}

INSTANTIATE_TEST_SUITE_P(Table, StreamConnectionOutcome, testing::ValuesIn(outcomeCases()),
                         [](const testing::TestParamInfo<OutcomeCase> &info) { return std::string(info.param.name); });

// --- Redirects ---

// A chain /r1 → /r2 → … → /rN → /live, with relative and absolute locations mixed.
void routeChain(HttpFixture &server, int redirects)
{
    // With two redirects, /r1 answers 302 with "r2" and /r2 answers 301 with the full address of
    // /live.
    for (int n = 1; n <= redirects; ++n) {
        const QByteArray next = n == redirects ? QByteArray("/live") : "/r" + QByteArray::number(n + 1);
        // Odd steps drop the leading slash and so send a relative reference. It resolves to the
        // right place because the whole chain lies at the server's root.
        const QByteArray location = n % 2 ? next.mid(1) : server.url(QString::fromLatin1(next)).toEncoded();
        server.route("/r" + QByteArray::number(n), Response::redirect(location, n % 2 ? 302 : 301));
    }
    server.route("/live", Response::ok("sound", "audio/mpeg"));
}

TEST_F(StreamConnectionServed, FiveRedirectsAreFollowed)
{
    routeChain(server, 5);
    recorder.open(server.url(QStringLiteral("/r1")));
    ASSERT_TRUE(recorder.waitForEnd());
    ASSERT_TRUE(recorder.head().has_value()) << (recorder.endError() ? recorder.endError()->description().toStdString() : "");
    // The head reports the address that finally answered, not the one that was opened.
    EXPECT_EQ(recorder.head()->url, server.url(QStringLiteral("/live")));
    EXPECT_EQ(recorder.audio(), "sound");
    // Five redirects and the final answer.
    ASSERT_EQ(server.requestCount(), 6);
    EXPECT_EQ(server.requests().back().target, "/live");
    // Each redirect opens a connection of its own.
    EXPECT_EQ(server.connectionCount(), 6);
}

TEST_F(StreamConnectionServed, SixthRedirectEndsTheAttempt)
{
    // Six redirects mean that /r6 is still requested, as the fifth redirect leads there, but its
    // own answer is one too many.
    routeChain(server, 6);
    recorder.open(server.url(QStringLiteral("/r1")));
    ASSERT_TRUE(recorder.waitForEnd());
    // Stops the test on a mismatch, so the next line can rely on there being an error.
    ASSERT_EQ(recorder.failure(), Failure::tooManyRedirects());
    EXPECT_EQ(recorder.endError()->description(), QStringLiteral("Забагато переадресацій"));
    // The same number as for five redirects, but here the sixth request was /r6; /live was never
    // asked for.
    EXPECT_EQ(server.requestCount(), 6);
    EXPECT_FALSE(recorder.head().has_value());
}

// The count is kept across all redirects, also those that go round in a circle.
TEST_F(StreamConnectionServed, RedirectLoopEndsAfterFive)
{
    server.route("/a", Response::redirect("/b"));
    server.route("/b", Response::redirect("/a"));
    recorder.open(server.url(QStringLiteral("/a")));
    ASSERT_TRUE(recorder.waitForEnd());
    EXPECT_EQ(recorder.failure(), Failure::tooManyRedirects());
    // The requests go /a, /b, /a, /b, /a, /b. The sixth answer is a redirect again and ends the
    // attempt.
    EXPECT_EQ(server.requestCount(), 6);
}

TEST_F(StreamConnectionServed, RedirectResolvesAgainstTheCurrentAddress)
{
    // Seen from /dir/start, "next?x=1" is /dir/next?x=1; seen from there, "../live" is /live, and
    // the query is not carried along.
    server.route("/dir/start", Response::redirect("next?x=1", 307));
    server.route("/dir/next", Response::redirect("../live", 308));
    server.route("/live", Response::ok("sound", "audio/mpeg"));
    recorder.open(server.url(QStringLiteral("/dir/start")));
    ASSERT_TRUE(recorder.waitForEnd());
    ASSERT_EQ(server.requestCount(), 3);
    EXPECT_EQ(server.requests()[1].target, "/dir/next?x=1");
    EXPECT_EQ(server.requests()[2].target, "/live");
    EXPECT_EQ(recorder.head()->url, server.url(QStringLiteral("/live")));
}

TEST_F(StreamConnectionServed, RedirectToAnotherServer)
{
    HttpFixture other;
    // The fixture's SetUp checks only its own server, so the second one needs its own check.
    ASSERT_TRUE(other.isListening());
    other.route("/live", Response::ok("elsewhere", "audio/mpeg"));
    server.route("/start", Response::redirect(other.url(QStringLiteral("/live")).toEncoded()));
    recorder.open(server.url(QStringLiteral("/start")));
    ASSERT_TRUE(recorder.waitForEnd());
    EXPECT_EQ(recorder.audio(), "elsewhere");
    // The Host field must be made anew for the redirect's target. Both servers share an address,
    // so the port is what tells them apart.
    EXPECT_EQ(other.requests().front().header("Host"), "127.0.0.1:" + QByteArray::number(other.port()));
}

// The rest of a redirect's answer is never taken for the stream.
TEST_F(StreamConnectionServed, BodyOfARedirectIsDropped)
{
    // The redirect is dressed up as audio, with a matching content type and a body. The recorded
    // audio has to be exactly "sound", so one stray byte from here would show.
    server.route("/start", Response("HTTP/1.0 302 Found").header("Location", "/live").header("Content-Type", "audio/mpeg").write("NOT THIS").close());
    server.route("/live", Response::ok("sound", "audio/mpeg"));
    recorder.open(server.url(QStringLiteral("/start")));
    ASSERT_TRUE(recorder.waitForEnd());
    EXPECT_EQ(recorder.audio(), "sound");
}

// --- Cancelling ---

TEST_F(StreamConnectionServed, CancelWhileTheHeadIsReadDeliversNothing)
{
    // The status line arrives but the blank line that would finish the head does not, so the
    // connection is held in the middle of reading it.
    server.route("/s", Response::raw("ICY 200 OK\r\n").stall());
    recorder.open(server.url(QStringLiteral("/s")), StreamRecorder::quick(200ms));
    // Without these waits the cancel could come before the connection was even made, and the test
    // would check a different case.
    ASSERT_TRUE(server.waitForRequests(1));
    ASSERT_TRUE(server.waitForOpenConnections(1));
    recorder.cancel();
    // The socket is closed, and the stall timer, had it survived, would have fired by now.
    EXPECT_TRUE(server.waitForOpenConnections(0));
    QTest::qWait(600);
    // Not even an end event is allowed: after a cancel the caller hears nothing more.
    EXPECT_TRUE(recorder.events().empty());
}

TEST_F(StreamConnectionServed, CancelBeforeTheOpenRunsConnectsNowhere)
{
    server.route("/s", Response::ok("x", "audio/mpeg"));
    // Both calls run inside one task on the queue, so nothing scheduled there can slip in between
    // the open and the cancel.
    recorder.queue().sync([&] {
        recorder.open(server.url(QStringLiteral("/s")));
        recorder.cancel(); // on the queue: takes effect before the scheduled open
    });
    // An empty task placed behind the scheduled open; when it has run, the open has had its turn.
    recorder.queue().sync([] {});
    // Gives a connection made by mistake time to reach the server before the count is read.
    QTest::qWait(300);
    EXPECT_EQ(server.connectionCount(), 0);
    EXPECT_TRUE(recorder.events().empty());
}

TEST_F(StreamConnectionServed, CancelFromInsideTheCallbackStopsAtOnce)
{
    const IcyStream stream = icyStream(8, 50, {"A - 1", "A - 2", "A - 3"});
    // The server keeps the line open after writing, so it is the cancel that closes the
    // connection.
    server.route("/live", icyAnswer("ICY 200 OK", 8).write(stream.bytes).stall());
    // Cancels while the connection is still working through the bytes it has read, so the rest of
    // that data has to be dropped and not only future reads.
    recorder.setOnEvent([](StreamConnection &connection, const Event &event) {
        if (event.get<Event::Metadata>())
            connection.cancel();
    });
    recorder.open(server.url(QStringLiteral("/live")), StreamRecorder::quick(200ms));
    ASSERT_TRUE(recorder.waitFor([&] { return !recorder.metadata().isEmpty(); }));
    EXPECT_TRUE(server.waitForOpenConnections(0));
    QTest::qWait(400);
    // Nothing after the first block, although the whole stream came in one read.
    ASSERT_TRUE(recorder.events().back().get<Event::Metadata>());
    EXPECT_EQ(recorder.metadata().size(), 1);
    // Eight bytes are one interval, the audio before the first title. The other 49 intervals must
    // not appear.
    EXPECT_EQ(recorder.audio(), stream.audio.left(8));
}

// --- The network's own errors ---

quint16 unusedPort()
{
    // Listening without a port number lets the system choose a free one. Once the probe is gone
    // nothing listens there, so a connect is refused. A result of 0 means that even the probe
    // could not listen, and the caller asserts against it.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost))
        return 0;
    return probe.serverPort(); // closed again when the probe goes
}

TEST(StreamConnectionNetwork, RefusedConnectionEndsWithTheSocketError)
{
    const quint16 port = unusedPort();
    ASSERT_NE(port, 0);
    StreamRecorder recorder;
    recorder.open(QUrl(QStringLiteral("http://127.0.0.1:%1/live").arg(port)));
    ASSERT_TRUE(recorder.waitForEnd());
    const std::optional<StreamConnection::Error> error = recorder.endError();
    ASSERT_TRUE(error.has_value());
    // Checked before the code is read, and with the received error in the message if it is of
    // another kind.
    ASSERT_NE(error->get<StreamConnection::NetworkError>(), nullptr) << error->description().toStdString();
    EXPECT_EQ(error->get<StreamConnection::NetworkError>()->code, int(QAbstractSocket::ConnectionRefusedError));
    EXPECT_FALSE(error->description().isEmpty());
}

TEST(StreamConnectionNetwork, BadAddressesEndAtOnce)
{
    // A foreign scheme, a missing host, a scheme that has no host at all, and a bare name without
    // scheme or host.
    for (const char *address : {"ftp://127.0.0.1/live", "http:///live", "mailto:someone@example.com", "live.mp3"}) {
        // A new recorder for each address, so the event count below belongs to that address alone.
        StreamRecorder recorder;
        recorder.open(QUrl(QString::fromUtf8(address), QUrl::StrictMode));
        ASSERT_TRUE(recorder.waitForEnd(2s)) << address;
        EXPECT_EQ(recorder.failure(), Failure::badAddress()) << address;
        // The end is the one event; nothing such as a head comes before it.
        EXPECT_EQ(recorder.events().size(), 1u) << address;
        EXPECT_EQ(recorder.endError()->description(), QStringLiteral("Неправильна адреса потоку"));
    }
}

// A listening socket whose queue of unaccepted connections is full, so that the system drops
// every further connection request and a client's connect never completes.
class FullListener {
public:
    // If a step fails, the constructor returns early and the port stays 0, which the tests assert
    // against. The destructor still closes whatever was opened.
    FullListener()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        // The order matters: the port was left at 0, so the system chooses one in bind, and
        // getsockname can report it only after that. A backlog of 0 keeps the queue as short as
        // the system allows.
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), length) != 0 || ::listen(m_listener, 0) != 0
            || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        // On Linux a backlog of 0 still admits one finished connection. The first filler takes
        // that place and the second one is already surplus, so the queue is full before the test
        // connects.
        for (int n = 0; n < 2; ++n) {
            const int filler = ::socket(AF_INET, SOCK_STREAM, 0);
            ::fcntl(filler, F_SETFL, O_NONBLOCK);
            (void)::connect(filler, reinterpret_cast<sockaddr *>(&address), length);
            // Kept open for as long as the listener lives and closed by the destructor.
            m_fillers.push_back(filler);
        }
    }
    ~FullListener()
    {
        for (int filler : m_fillers)
            ::close(filler);
        if (m_listener >= 0)
            ::close(m_listener);
    }
    // In host byte order, ready for an address; 0 means that the set-up failed.
    [[nodiscard]] quint16 port() const { return m_port; }

private:
    // Stays -1 when no socket could be made, which the destructor checks before closing.
    int m_listener = -1;
    quint16 m_port = 0;
    std::vector<int> m_fillers;
};

TEST(StreamConnectionNetwork, ConnectThatNeverCompletesEndsAfterTheConnectTimeout)
{
    FullListener listener;
    ASSERT_NE(listener.port(), 0);
    // The stall time is set well above the connect timeout, so the two timers cannot be confused.
    StreamConnection::Settings settings = StreamRecorder::quick(10s);
    settings.connectTimeout = 300ms;
    StreamRecorder recorder;
    recorder.open(QUrl(QStringLiteral("http://127.0.0.1:%1/live").arg(listener.port())), settings);
    // Waits for less than the 10 s stall time, so an end seen here can come only from the connect
    // timeout of 300 ms.
    ASSERT_TRUE(recorder.waitForEnd(5s));
    const std::optional<StreamConnection::Error> error = recorder.endError();
    ASSERT_TRUE(error.has_value());
    ASSERT_NE(error->get<StreamConnection::NetworkError>(), nullptr) << error->description().toStdString();
    // A connect timeout is reported as a network error with the socket's own timeout code, unlike
    // a stall, which is Failure::timeout(). Both give the listener the same words.
    EXPECT_EQ(error->get<StreamConnection::NetworkError>()->code, int(QAbstractSocket::SocketTimeoutError));
}

// The stall timer runs from the opening, so a shorter stall time also ends a connect that hangs.
TEST(StreamConnectionNetwork, StallTimerCoversConnecting)
{
    FullListener listener;
    ASSERT_NE(listener.port(), 0);
    // The reverse of the test above: here the stall time is the short one and the connect timeout
    // of 10 s lies beyond the 5 s wait.
    StreamConnection::Settings settings = StreamRecorder::quick(300ms);
    settings.connectTimeout = 10s;
    StreamRecorder recorder;
    recorder.open(QUrl(QStringLiteral("http://127.0.0.1:%1/live").arg(listener.port())), settings);
    ASSERT_TRUE(recorder.waitForEnd(5s));
    EXPECT_EQ(recorder.failure(), Failure::timeout());
    EXPECT_EQ(recorder.endError()->description(), QStringLiteral("Сервер не відповідає"));
}

} // namespace
