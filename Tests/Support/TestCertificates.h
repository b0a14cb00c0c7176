#pragma once

// A certificate authority of our own for TLS tests, with two server certificates it signed: one for
// "localhost" (also 127.0.0.1 and ::1) and one for "wrong.example", which a client that connects to
// localhost must refuse. Made once with the openssl program into the build folder ("test-tls") and
// shared by every test process afterwards.
//
// The usual opening of a TLS test:
//     VELUMORA_SKIP_WITHOUT(TestCertificates::programs());
//     auto certificates = TestCertificates::shared();
//     ASSERT_TRUE(certificates) << certificates.error().message.toStdString();

#include "VelumoraCore/Expected.h"

#include <QList>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QStringList>

struct TestCertificates {
    struct Failure {
        bool programMissing = false; // openssl is not installed
        QString message;
        bool operator==(const Failure &) const = default;
    };

    QSslCertificate authority;
    QSslCertificate localhost;
    QSslKey localhostKey;
    QSslCertificate wrongHost;
    QSslKey wrongHostKey;

    // The programs that making the set needs.
    [[nodiscard]] static QStringList programs() { return {QStringLiteral("openssl")}; }

    // Made on first use (in this process or an earlier one), then loaded from the cache folder.
    [[nodiscard]] static Expected<TestCertificates, Failure> shared();

    // The certificates a client must trust to accept the test servers.
    [[nodiscard]] QList<QSslCertificate> authorities() const { return {authority}; }

    // Adds the authority to the default TLS configuration of this process, so every socket and
    // network access manager made afterwards trusts the test servers.
    [[nodiscard]] static Expected<void, Failure> trustInThisProcess();

    bool operator==(const TestCertificates &) const = default;
};
