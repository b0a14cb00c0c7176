#pragma once

// A certificate authority of our own for TLS tests, with two server certificates it signed: one for
// "localhost" (also 127.0.0.1 and ::1) and one for "wrong.example", which a client that connects to
// localhost must refuse. Made once with the openssl program into the build folder ("test-tls") and
// shared by every test process afterwards.
//
// The usual opening of a TLS test that talks to the test servers through the process's default
// TLS configuration is VELUMORA_TRUST_TEST_CERTIFICATES() below. One that needs the certificates:
//     VELUMORA_SKIP_WITHOUT(TestCertificates::programs());
//     auto certificates = TestCertificates::shared();
//     ASSERT_TRUE(certificates) << certificates.error().message.toStdString();

#include "VelumoraCore/Expected.h"

#include <QList>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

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

// Makes this process trust the test authority, in a test body or SetUp: skips with one line when
// openssl is missing, fails when Qt has no TLS backend or the set cannot be made or trusted.
#define VELUMORA_TRUST_TEST_CERTIFICATES()                                                                     \
    do {                                                                                                      \
        ASSERT_TRUE(QSslSocket::supportsSsl()) << "Qt has no TLS backend";                                    \
        const auto velumoraCertificates_ = TestCertificates::shared();                                        \
        if (!velumoraCertificates_ && velumoraCertificates_.error().programMissing)                           \
            GTEST_SKIP() << velumoraCertificates_.error().message.toStdString();                              \
        ASSERT_TRUE(velumoraCertificates_) << velumoraCertificates_.error().message.toStdString();            \
        ASSERT_TRUE(TestCertificates::trustInThisProcess());                                                  \
    } while (false)
