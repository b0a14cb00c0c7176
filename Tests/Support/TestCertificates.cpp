/*
 * Makes a small certificate set with the openssl program, keeps it in the build folder and hands
 * it to tests as Qt certificate and key objects. shared() is the way in: on the first call it
 * loads the cached folder, or generates the set in a scratch folder, renames that into place and
 * loads it. The outcome, good or bad, is then kept for the rest of the process.
 * trustInThisProcess() builds on shared() and puts the authority into Qt's default TLS
 * configuration. Errors travel upwards as Failure values, and programMissing separates a missing
 * openssl from real faults.
 */
#include "Support/TestCertificates.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>

namespace {

using Failure = TestCertificates::Failure;

const char *const cacheFolderName = "test-tls";

// Extensions of the authority and the two servers; our own file, so the system's openssl.cnf
// cannot add or clash with any.
const char *const opensslConfig = R"(
[req]
distinguished_name = dn
prompt = no
[dn]
CN = Velumora Test Authority
[authority]
basicConstraints = critical, CA:TRUE
keyUsage = critical, keyCertSign, cRLSign
subjectKeyIdentifier = hash
[localhost]
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature, keyEncipherment
extendedKeyUsage = serverAuth
subjectAltName = DNS:localhost, IP:127.0.0.1, IP:::1
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
[wrongHost]
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature, keyEncipherment
extendedKeyUsage = serverAuth
subjectAltName = DNS:wrong.example
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
)";

// Shared by the authority and both server requests. -nodes leaves the keys without a passphrase,
// so load() can read them without one, and the elliptic curve type must agree with the QSsl::Ec
// given there.
const QStringList keyOptions = {QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                                QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};

// Runs one openssl command to its end, for at most 60 seconds. The folder becomes the working
// directory, which is why the callers can pass bare file names such as authority.key.
Expected<void, Failure> runOpenssl(const QString &program, const QString &folder, const QStringList &arguments)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    // Merged, so that what openssl prints on its error output ends up in the failure message
    // through readAll().
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        // Needed for a run that timed out: the process must be gone before the QProcess is
        // destroyed. One that has already ended is not affected.
        process.kill();
        process.waitForFinished(1000);
        return Unexpected(Failure{false, QStringLiteral("openssl %1 failed: %2")
                                             .arg(arguments.join(u' '), QString::fromLocal8Bit(process.readAll()))});
    }
    return {};
}

// Writes the configuration, then makes the authority, then for each server a key with a request
// and the certificate signed from it. The order is fixed, since signing reads authority.pem and
// authority.key.
Expected<void, Failure> generate(const QString &program, const QString &folder)
{
    QFile config(folder + QStringLiteral("/openssl.cnf"));
    if (!config.open(QIODevice::WriteOnly) || config.write(opensslConfig) < 0)
        return Unexpected(Failure{false, QStringLiteral("cannot write %1").arg(config.fileName())});
    // Closing flushes the text to disk; openssl, a separate process, reads the file next.
    config.close();
    const QString days = QStringLiteral("3650");
    auto authority = runOpenssl(program, folder,
                                QStringList{QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-config"),
                                            QStringLiteral("openssl.cnf"), QStringLiteral("-extensions"),
                                            QStringLiteral("authority"), QStringLiteral("-days"), days,
                                            QStringLiteral("-keyout"), QStringLiteral("authority.key"),
                                            QStringLiteral("-out"), QStringLiteral("authority.pem")}
                                    + keyOptions);
    if (!authority)
        return authority;
    struct Server {
        QString name;
        QString commonName;
        QString serial;
    };
    // The name serves three times: as the base of the .key, .csr and .pem files, as the section of
    // opensslConfig with the extensions, and as the name load() looks for. The serials differ
    // because one issuer must not use a serial twice.
    for (const Server &server : {Server{QStringLiteral("localhost"), QStringLiteral("localhost"), QStringLiteral("2")},
                                 Server{QStringLiteral("wrongHost"), QStringLiteral("wrong.example"), QStringLiteral("3")}}) {
        // -subj replaces the subject from the [dn] section, which holds the authority's own name.
        auto request = runOpenssl(program, folder,
                                  QStringList{QStringLiteral("req"), QStringLiteral("-new"), QStringLiteral("-config"),
                                              QStringLiteral("openssl.cnf"), QStringLiteral("-subj"),
                                              QStringLiteral("/CN=") + server.commonName, QStringLiteral("-keyout"),
                                              server.name + QStringLiteral(".key"), QStringLiteral("-out"),
                                              server.name + QStringLiteral(".csr")}
                                      + keyOptions);
        if (!request)
            return request;
        // The extensions are given here, at signing, from the section named after the server. For
        // wrongHost that yields a certificate valid for wrong.example and not for localhost.
        auto signing = runOpenssl(
            program, folder,
            {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), server.name + QStringLiteral(".csr"),
             QStringLiteral("-CA"), QStringLiteral("authority.pem"), QStringLiteral("-CAkey"), QStringLiteral("authority.key"),
             QStringLiteral("-set_serial"), server.serial, QStringLiteral("-days"), days, QStringLiteral("-extfile"),
             QStringLiteral("openssl.cnf"), QStringLiteral("-extensions"), server.name, QStringLiteral("-out"),
             server.name + QStringLiteral(".pem")});
        if (!signing)
            return signing;
    }
    return {};
}

Expected<QByteArray, Failure> readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Unexpected(Failure{false, QStringLiteral("cannot read %1").arg(path)});
    return file.readAll();
}

// Reads the authority's certificate and both servers' certificates and keys, and stops at the
// first that is unreadable or does not parse. The authority's key is not read, since it has no use
// after signing.
Expected<TestCertificates, Failure> load(const QString &folder)
{
    TestCertificates result;
    auto certificate = [&](const QString &name, QSslCertificate &into) -> Expected<void, Failure> {
        auto pem = readFile(folder + u'/' + name + QStringLiteral(".pem"));
        if (!pem)
            return Unexpected(pem.error());
        into = QSslCertificate(*pem, QSsl::Pem);
        // Qt reports unparsable data as a null object and not as an error, so it is turned into a
        // Failure here; the key below gets the same check.
        if (into.isNull())
            return Unexpected(Failure{false, QStringLiteral("%1.pem in %2 is not a certificate").arg(name, folder)});
        return {};
    };
    auto key = [&](const QString &name, QSslKey &into) -> Expected<void, Failure> {
        auto pem = readFile(folder + u'/' + name + QStringLiteral(".key"));
        if (!pem)
            return Unexpected(pem.error());
        into = QSslKey(*pem, QSsl::Ec, QSsl::Pem, QSsl::PrivateKey);
        if (into.isNull())
            return Unexpected(Failure{false, QStringLiteral("%1.key in %2 is not a private key").arg(name, folder)});
        return {};
    };
    // One after the other: a failed result must be looked at before the next is made.
    if (auto step = certificate(QStringLiteral("authority"), result.authority); !step)
        return Unexpected(step.error());
    for (const QString &server : {QStringLiteral("localhost"), QStringLiteral("wrongHost")}) {
        // Picks the pair of members to fill: localhost and localhostKey, or wrongHost and
        // wrongHostKey.
        const bool isLocalhost = server == QStringLiteral("localhost");
        if (auto step = certificate(server, isLocalhost ? result.localhost : result.wrongHost); !step)
            return Unexpected(step.error());
        if (auto step = key(server, isLocalhost ? result.localhostKey : result.wrongHostKey); !step)
            return Unexpected(step.error());
    }
    return result;
}

// Several test processes may start at once: each makes its set in a folder of its own and renames
// it into place; the first rename wins and the others use the winner's set.
Expected<TestCertificates, Failure> makeOrLoad()
{
    if (!QSslSocket::supportsSsl())
        return Unexpected(Failure{false, QStringLiteral("Qt has no working TLS backend (%1)")
                                             .arg(QSslSocket::activeBackend())});
    const QString parent = QStringLiteral(VELUMORA_BINARY_DIR);
    const QString folder = parent + u'/' + QLatin1String(cacheFolderName);
    // This file is the last one generate() writes, and the folder appears under its final name by
    // a rename, so finding it means the whole set is there. openssl is then not needed at all.
    if (QFile::exists(folder + QStringLiteral("/wrongHost.pem")))
        return load(folder);

    const QString program = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    // The one failure with programMissing set, which VELUMORA_TRUST_TEST_CERTIFICATES turns into a
    // skip and not a failed test.
    if (program.isEmpty())
        return Unexpected(Failure{true, QStringLiteral("openssl is not installed: TLS tests skipped")});
    // Made beside the final folder and not in the system's temporary folder, because a rename
    // cannot cross file systems.
    QTemporaryDir scratch(parent + u'/' + QLatin1String(cacheFolderName) + QStringLiteral(".XXXXXX"));
    if (!scratch.isValid())
        return Unexpected(Failure{false, QStringLiteral("cannot make a folder in %1").arg(parent)});
    auto made = generate(program, scratch.path());
    if (!made)
        return Unexpected(made.error());
    // Renaming onto a folder that has files in it fails with EEXIST or ENOTEMPTY, which is how a
    // lost race shows. After a rename that worked, the scratch path no longer exists and its
    // destructor has nothing to delete.
    if (std::rename(QFile::encodeName(scratch.path()).constData(), QFile::encodeName(folder).constData()) != 0) {
        // Saved at once, as building the message could change errno.
        const int error = errno;
        if (error != EEXIST && error != ENOTEMPTY)
            return Unexpected(Failure{false, QStringLiteral("cannot rename %1 to %2: %3")
                                                 .arg(scratch.path(), folder, QString::fromLocal8Bit(std::strerror(error)))});
        // Another process was first; ours is removed with the scratch folder.
    }
    return load(folder);
}

} // namespace

// The lock is held while the set is made, so a second thread waits for the result and does not
// start its own. A failure is remembered too: later calls in this process return it again without
// another try.
Expected<TestCertificates, Failure> TestCertificates::shared()
{
    static std::mutex mutex;
    static std::optional<TestCertificates> certificates;
    static std::optional<Failure> failure;
    std::lock_guard lock(mutex);
    if (!certificates && !failure) {
        auto result = makeOrLoad();
        if (result)
            certificates = *result;
        else
            failure = result.error();
    }
    if (failure)
        return Unexpected(*failure);
    return *certificates;
}

Expected<void, Failure> TestCertificates::trustInThisProcess()
{
    auto certificates = shared();
    if (!certificates)
        return Unexpected(certificates.error());
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    // Keeps repeated calls, one per test for example, from adding the same authority again.
    if (!configuration.caCertificates().contains(certificates->authority)) {
        configuration.addCaCertificates(certificates->authorities());
        QSslConfiguration::setDefaultConfiguration(configuration);
    }
    return {};
}
