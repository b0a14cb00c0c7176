#pragma once

// Secrets of one service in the desktop's secret store (the Secret Service of GNOME Keyring,
// KeePassXC or KWallet), one item per account. Nothing is ever written anywhere else: without a
// store every call fails and the caller keeps the secret in memory.

#include "VelumoraCore/Expected.h"

#include <QByteArray>
#include <QString>

#include <functional>

class QObject;
#include <optional>

class SecretStore {
public:
    struct Error {
        // The store's own words (never the secret), for a log line.
        QString message;
        bool operator==(const Error &) const = default;
    };
    using Done = std::function<void(const Expected<void, Error> &)>;

    // The service names the items; the store shows it as their label.
    explicit SecretStore(QString service);

    [[nodiscard]] const QString &service() const { return m_service; }

    // The secret of the account, or none when the store holds no such item. Waits for the store's
    // answer (at most `timeoutMs`) while the calling thread's events run, so call it where a short
    // nested event loop is harmless, such as at start-up.
    [[nodiscard]] Expected<std::optional<QByteArray>, Error> read(const QString &account, int timeoutMs = 5000) const;

    // The same without waiting: returns at once, and `done` is called on this thread with the
    // secret, none when the store holds no such item, or the store's error.
    void read(const QString &account, std::function<void(const Expected<std::optional<QByteArray>, Error> &)> done) const;
    // The bus name the desktop's secret store takes when it starts.
    static constexpr char busName[] = "org.freedesktop.secrets";
    // Calls `appeared` on the context's thread each time a secret store starts on the session bus
    // (a keyring that starts after the program, or starts again), for as long as the context lives.
    static void watchForStore(QObject *context, std::function<void()> appeared);

    // Replaces the account's item with the secret, UTF-8 text (stored as text, so the desktop's
    // tools show it as it is). Returns at once; `done`, when given, is called on this thread with
    // the outcome. Writes and removals are carried out in the order they were asked for.
    void write(const QString &account, const QByteArray &secret, Done done = {}) const;
    // Deletes the account's item; an item that does not exist is no failure.
    void remove(const QString &account, Done done = {}) const;

private:
    QString m_service;
};
