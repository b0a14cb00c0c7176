/*
 * Plays the Last.fm web service for tests on a local HTTP server. Each request to /2.0/ is logged
 * with its decoded form fields, then answered by its "method" field: scripted answers first, in
 * order, then that method's fallback, then error 3. The static functions build the usual replies,
 * including a broken one. One mutex guards the log, scripts and fallbacks, so a test can change or
 * read them while requests are served.
 */
#include "Support/LastFMService.h"

#include "Support/PeerTools.h"

#include <QUrlQuery>

LastFMService::LastFMService()
{
    m_server.route("/2.0/", [this](const HttpFixture::Request &request) { return answer(request); });
}

void LastFMService::script(const QString &method, QList<HttpFixture::Response> answers)
{
    std::lock_guard lock(m_mutex);
    // Adds to what is still queued, so several calls build one sequence.
    m_scripts[method] += std::move(answers);
}

void LastFMService::setFallback(const QString &method, HttpFixture::Response answer)
{
    std::lock_guard lock(m_mutex);
    m_fallbacks.insert(method, std::move(answer));
}

QList<LastFMService::Call> LastFMService::calls(const QString &method) const
{
    std::lock_guard lock(m_mutex);
    // An empty name selects the whole log, including requests without a method.
    if (method.isEmpty())
        return m_calls;
    QList<Call> matching;
    for (const Call &call : m_calls)
        if (call.parameters.value(QStringLiteral("method")) == method)
            matching.append(call);
    return matching;
}

bool LastFMService::waitForCalls(const QString &method, qsizetype count, std::chrono::milliseconds timeout) const
{
    // calls() holds the lock only for each look, so answer() can log new requests between them.
    return PeerTools::waitFor([&] { return calls(method).size() >= count; }, int(timeout.count()));
}

HttpFixture::Response LastFMService::answer(const HttpFixture::Request &request)
{
    QByteArray body = request.body;
    // Forms write a space as '+', which QUrlQuery leaves alone. Replacing it before decoding keeps
    // an escaped plus: "a+b%2Bc" becomes "a b+c".
    body.replace('+', ' ');
    Call call{{}, request};
    for (const auto &item : QUrlQuery(QString::fromLatin1(body)).queryItems(QUrl::FullyDecoded))
        call.parameters.insert(item.first, item.second);
    const QString method = call.parameters.value(QStringLiteral("method"));
    std::lock_guard lock(m_mutex);
    // Logged before an answer is chosen, so calls that get an error count too.
    m_calls.append(call);
    QList<HttpFixture::Response> &script = m_scripts[method];
    if (!script.isEmpty())
        return script.takeFirst();
    if (const auto fallback = m_fallbacks.constFind(method); fallback != m_fallbacks.constEnd())
        return *fallback;
    return error(3, "Invalid Method - No method with that name in this package");
}

HttpFixture::Response LastFMService::json(const QByteArray &body, const QByteArray &status)
{
    HttpFixture::Response response(status);
    response.header("Content-Type", "application/json")
        .header("Content-Length", QByteArray::number(body.size()))
        .header("Connection", "close")
        .write(body);
    return response;
}

HttpFixture::Response LastFMService::token(const QString &token)
{
    // The value goes in unescaped, so it must not contain quotes or backslashes.
    return json(R"({"token":")" + token.toUtf8() + R"("})");
}

HttpFixture::Response LastFMService::session(const QString &name, const QString &key)
{
    return json(R"({"session":{"name":")" + name.toUtf8() + R"(","key":")" + key.toUtf8() + R"(","subscriber":0}})");
}

HttpFixture::Response LastFMService::error(int code, const char *message)
{
    QByteArray body = R"({"error":)" + QByteArray::number(code);
    // A null message leaves the field out: code 9 alone gives {"error":9}.
    if (message)
        body += R"(,"message":")" + QByteArray(message) + '"';
    body += '}';
    return json(body, "HTTP/1.1 403 Forbidden");
}

HttpFixture::Response LastFMService::accepted()
{
    return json(R"({"scrobbles":{"scrobble":{"ignoredMessage":{"code":"0","#text":""}},"@attr":{"accepted":1,"ignored":0}}})");
}

HttpFixture::Response LastFMService::ignored()
{
    return json(R"({"scrobbles":{"scrobble":{"ignoredMessage":{"code":"1","#text":"Artist name failed filter"}},"@attr":{"accepted":0,"ignored":1}}})");
}

HttpFixture::Response LastFMService::dropped()
{
    HttpFixture::Response response("HTTP/1.1 200 OK");
    // Promises 80 bytes but closes after 7, so the client sees a reply cut off in the middle of
    // its JSON.
    response.header("Content-Type", "application/json").header("Content-Length", "80").write(R"({"scrob)").close();
    return response;
}
