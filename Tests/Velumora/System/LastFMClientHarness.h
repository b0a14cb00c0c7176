#pragma once

// What the Last.fm client tests share: a private session bus (with a real keyring when a test asks
// for one), the scripted service, credentials of the tests' own, a fixed clock, a recorded browser
// and log, and the settings switch in a variable.

#include "Support/DBusSession.h"
#include "Support/LastFMService.h"
#include "Support/PeerTools.h"
#include "Support/QtPrinters.h"
#include "Support/SecretServicePeer.h"
#include "Velumora/System/LastFMClient.h"
#include "VelumoraCore/Metadata/JsonDate.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

inline void PrintTo(const LastFMClient::State &state, std::ostream *out)
{
    static const char *const names[] = {"connected", "failed", "unavailable", "disconnected", "connecting"};
    *out << names[int(state.kind)];
    if (!state.text.isEmpty())
        *out << "(\"" << state.text.toStdString() << "\")";
}

// The words that must never reach a log line or a failure message.
inline constexpr char secretMarker[] = "SECRET";

class LastFMClientTest : public testing::Test {
protected:
    // Starts the bus, and a keyring on it when `withKeyring`.
    void startBus(bool withKeyring)
    {
        auto started = bus.start();
        ASSERT_TRUE(started) << started.error();
        if (withKeyring) {
            keyring.emplace(bus);
            auto keyringStarted = keyring->start();
            ASSERT_TRUE(keyringStarted) << keyringStarted.error();
        } else {
            SecretServicePeer::attachToExportedBus();
        }
    }

    void SetUp() override
    {
        VELUMORA_SKIP_WITHOUT(SecretServicePeer::programs());
        ASSERT_TRUE(service.isListening()) << service.server().errorString().toStdString();
        ASSERT_TRUE(folder.isValid());
        startBus(withKeyring());
    }

    void TearDown() override
    {
        for (const QString &line : std::as_const(logLines))
            EXPECT_FALSE(line.contains(QLatin1String(secretMarker))) << line.toStdString();
        for (const LastFMClient::State &state : std::as_const(states))
            EXPECT_FALSE(state.text.contains(QLatin1String(secretMarker))) << state.text.toStdString();
    }

    [[nodiscard]] virtual bool withKeyring() const { return false; }

    LastFMClient::Options options()
    {
        LastFMClient::Options o;
        o.credentials = std::optional<LastFMCredentials>(LastFMCredentials{"api-key-1", "shh-SECRET-shh"});
        o.endpoint = service.endpoint();
        o.openURL = [this](const QUrl &url) { opened.append(url); };
        o.pollInterval = std::chrono::milliseconds(5);
        o.readScrobbling = [this] { return storedScrobbling; };
        o.writeScrobbling = [this](bool on) {
            storedScrobbling = on;
            ++scrobblingWrites;
        };
        o.now = [this] { return now; };
        o.onLog = [this](const QString &line) { logLines.append(line); };
        return o;
    }

    QString queuePath() const { return folder.filePath(QStringLiteral("data/Scrobbles.json")); }

    std::unique_ptr<LastFMClient> makeClient(std::optional<QString> queueFile, LastFMClient::Options o)
    {
        auto client = std::make_unique<LastFMClient>(std::move(queueFile), std::move(o));
        states.append(client->state());
        LastFMClient *raw = client.get();
        QObject::connect(raw, &LastFMClient::stateChanged, raw, [this, raw] { states.append(raw->state()); });
        return client;
    }
    std::unique_ptr<LastFMClient> makeClient(std::optional<QString> queueFile = std::nullopt)
    {
        return makeClient(std::move(queueFile), options());
    }

    // Scripts a token and a session, connects and waits until connected.
    void connectClient(LastFMClient &client, const QString &key = QStringLiteral("sk-SECRET-1"))
    {
        service.script(QStringLiteral("auth.getToken"), {LastFMService::token(QStringLiteral("tok-SECRET-1"))});
        service.script(QStringLiteral("auth.getSession"), {LastFMService::session(QStringLiteral("listener"), key)});
        client.connect();
        ASSERT_TRUE(waitForState(client, LastFMClient::State::connected(QStringLiteral("listener"))))
            << testing::PrintToString(client.state());
    }

    static bool waitForState(const LastFMClient &client, const LastFMClient::State &state, int timeoutMs = 10000)
    {
        return PeerTools::waitFor([&] { return client.state() == state; }, timeoutMs);
    }

    // Runs events until the client has no request under way. Qt's network layer fails a request
    // that is still waiting for a connection to the host together with one whose connection
    // breaks, so a request made while a dropped answer is being torn down never reaches the
    // service and ends in "Connection closed".
    static bool waitUntilIdle(const LastFMClient &client, int timeoutMs = 10000)
    {
        return PeerTools::waitFor([&] { return client.findChildren<QNetworkReply *>().isEmpty(); }, timeoutMs);
    }

    // A played entry that started at `now` - `heardSeconds` and ended at `now`.
    PlayedTrack track(const QString &title, double heardSeconds, std::optional<double> duration = std::nullopt,
                      std::optional<QString> artist = QStringLiteral("Artist"))
    {
        PlayedTrack t(QUuid::createUuid(), TrackInfo{std::move(artist), title}, QStringLiteral("station"),
                      QStringLiteral("Station"), now.addMSecs(-qint64(heardSeconds * 1000)), PlayedTrack::Source::stream,
                      duration ? std::optional<TrackDetails>(TrackDetails{std::nullopt, std::nullopt, std::nullopt, duration})
                               : std::nullopt);
        t.ended = now;
        return t;
    }

    void writeQueueFile(const QList<PlayedTrack> &tracks)
    {
        QJsonArray array;
        for (const PlayedTrack &t : tracks)
            array.append(t.toJson(JsonDate::Form::referenceSeconds));
        writeFile(queuePath(), QJsonDocument(array).toJson(QJsonDocument::Compact));
    }

    static void writeFile(const QString &path, const QByteArray &data)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
    }

    static QByteArray readFile(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The titles of the queue file as written, oldest first.
    QStringList savedTitles() const
    {
        QStringList titles;
        const QJsonDocument document = QJsonDocument::fromJson(readFile(queuePath()));
        for (const QJsonValue &value : document.array())
            titles << value.toObject().value(QLatin1String("title")).toString();
        return titles;
    }

    static QStringList titles(const QList<PlayedTrack> &tracks)
    {
        QStringList result;
        for (const PlayedTrack &t : tracks)
            result << t.title;
        return result;
    }

    QStringList scrobbledTitles() const
    {
        QStringList result;
        for (const auto &call : service.calls(QStringLiteral("track.scrobble")))
            result << call.parameters.value(QStringLiteral("track"));
        return result;
    }

    DBusSession bus;
    std::optional<SecretServicePeer> keyring;
    LastFMService service;
    QTemporaryDir folder;
    QDateTime now = QDateTime(QDate(2026, 3, 1), QTime(18, 0), Qt::UTC);
    std::optional<bool> storedScrobbling;
    int scrobblingWrites = 0;
    QList<QUrl> opened;
    QStringList logLines;
    QList<LastFMClient::State> states;
};
