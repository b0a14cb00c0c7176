#pragma once

// One connection of an HttpFixture: reads the request, asks the fixture for the answer and plays
// its script. Lives on the fixture's thread; deletes itself when the connection has closed.

#include "Support/HttpFixture.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>

class QTcpSocket;

class HttpFixtureConnection : public QObject {
public:
    // Takes the socket over (as its child).
    HttpFixtureConnection(HttpFixture *fixture, QTcpSocket *socket, QObject *parent);
    ~HttpFixtureConnection() override;
    HttpFixtureConnection(const HttpFixtureConnection &) = delete;
    HttpFixtureConnection &operator=(const HttpFixtureConnection &) = delete;

private:
    using Step = HttpFixture::Response::Step;
    enum class Phase { request, answer, stalled, closing, closed };

    void read();
    // The request once its head and body are complete, else nothing.
    std::optional<HttpFixture::Request> takeRequest();
    void play(const HttpFixture::Response &response);
    void run();
    void nextStep();
    bool send(const QByteArray &bytes);
    void finish();
    void closed();
    void drained();
    [[nodiscard]] qint64 unsentBytes() const;

    HttpFixture *const m_fixture;
    QTcpSocket *const m_socket;
    const int m_serial;
    Phase m_phase = Phase::request;
    QByteArray m_received;
    QList<Step> m_steps;
    qsizetype m_step = 0;
    qint64 m_produced = 0; // bytes written by the current generate or repeat step
    QElapsedTimer m_stepClock; // started when a repeat step begins
    bool m_waitingForDrain = false;
};
