#pragma once

// The Last.fm web service scripted on a loopback HttpFixture: answers per method, taken in order,
// and the parameters of every request as the service decoded them.
//
//     LastFMService service;
//     service.script("auth.getSession", {LastFMService::error(14), LastFMService::session("me", "sk")});
//     options.endpoint = service.endpoint();
//     ...
//     EXPECT_EQ(service.calls("auth.getSession").size(), 2);

#include "Support/HttpFixture.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QUrl>

#include <chrono>
#include <mutex>

class LastFMService {
public:
    using Parameters = QMap<QString, QString>;
    struct Call {
        Parameters parameters; // as a form decoder reads the body
        HttpFixture::Request request;
    };

    LastFMService();

    [[nodiscard]] bool isListening() const { return m_server.isListening(); }
    [[nodiscard]] QUrl endpoint() const { return m_server.url(QStringLiteral("/2.0/")); }
    [[nodiscard]] HttpFixture &server() { return m_server; }

    // Answers for the next requests of the method, in order; once they are used up, `fallback`.
    void script(const QString &method, QList<HttpFixture::Response> answers);
    void setFallback(const QString &method, HttpFixture::Response answer);

    [[nodiscard]] QList<Call> calls(const QString &method = {}) const;
    // Runs events until the method has been called `count` times.
    [[nodiscard]] bool waitForCalls(const QString &method, qsizetype count,
                                    std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

    // Answers as the service gives them.
    [[nodiscard]] static HttpFixture::Response json(const QByteArray &body, const QByteArray &status = "HTTP/1.1 200 OK");
    [[nodiscard]] static HttpFixture::Response token(const QString &token);
    [[nodiscard]] static HttpFixture::Response session(const QString &name, const QString &key);
    // {"error": code, "message": ...} under status 403; without a message when it is null.
    [[nodiscard]] static HttpFixture::Response error(int code, const char *message = "Service says no");
    [[nodiscard]] static HttpFixture::Response accepted();
    [[nodiscard]] static HttpFixture::Response ignored();
    // The connection closes in the middle of the answer. (One closed before any answer would be
    // sent again by the client's network layer, which takes the next scripted answer.)
    [[nodiscard]] static HttpFixture::Response dropped();

private:
    HttpFixture::Response answer(const HttpFixture::Request &request);

    HttpFixture m_server;
    mutable std::mutex m_mutex;
    QMap<QString, QList<HttpFixture::Response>> m_scripts; // guarded by m_mutex
    QMap<QString, HttpFixture::Response> m_fallbacks; // guarded by m_mutex
    QList<Call> m_calls; // guarded by m_mutex
};
