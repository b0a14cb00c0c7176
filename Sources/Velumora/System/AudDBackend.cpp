/*
 * Sends a clip to the service as a form and hands one RecognitionResult to the caller's callback.
 * recognize posts the form and then sorts the ending: an answer over the size limit, a failed
 * connection, or an HTTP answer, which goes to read. read checks the status and the JSON and
 * passes each song to match, which picks out texts and links. These parsing methods are static, so
 * an answer can still be read after the backend is gone.
 */
#include "Velumora/System/AudDBackend.h"

#include "VelumoraCore/JsonObjectReader.h"
#include "VelumoraCore/UserAgent.h"

#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <algorithm>
#include <memory>

namespace {

QHttpPart textPart(const QByteArray &name, const QByteArray &value)
{
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader, QByteArray("form-data; name=\"") + name + '"');
    part.setBody(value);
    return part;
}

// A string of blanks counts as missing, but any other is returned untrimmed: " Song " keeps its
// spaces.
std::optional<QString> text(const QJsonValue &value)
{
    if (!value.isString() || value.toString().trimmed().isEmpty())
        return std::nullopt;
    return value.toString();
}

// A network-layer or proxy failure of QNetworkReply: no answer came, or it broke off.
bool isTransportError(QNetworkReply::NetworkError error)
{
    // Qt numbers connection and proxy failures below ContentAccessDenied (201) and HTTP errors
    // from there on: a 404 gives 203, which is no transport error, so its status and body are
    // still read.
    return error != QNetworkReply::NoError && int(error) < int(QNetworkReply::ContentAccessDenied);
}

} // namespace

AudDBackend::AudDBackend(QNetworkAccessManager *network, QUrl address, QString token, std::chrono::milliseconds transferTimeout)
    : m_network(network), m_address(std::move(address)), m_token(std::move(token)), m_transferTimeout(transferTimeout)
{
}

void AudDBackend::recognize(const RecognitionClip &clip, Done done)
{
    if (!m_network) {
        // Here the callback runs before recognize returns; otherwise it runs from the reply's
        // finished signal.
        if (done)
            done(RecognitionError{QLatin1String(RecognitionError::networkDomain), QNetworkReply::UnknownNetworkError}.result());
        return;
    }
    auto *form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    form->append(textPart("api_token", m_token.toUtf8()));
    form->append(textPart("return", returned));
    QHttpPart file;
    file.setHeader(QNetworkRequest::ContentDispositionHeader, QByteArrayLiteral("form-data; name=\"file\"; filename=\"clip.wav\""));
    file.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("audio/wav"));
    file.setBody(clip.wavFile);
    form->append(file);

    QNetworkRequest request(m_address);
    request.setHeader(QNetworkRequest::UserAgentHeader, UserAgent::standard());
    request.setTransferTimeout(int(m_transferTimeout.count()));
    // An answer is read where it came from, never from a redirect's target.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = m_network->post(request, form);
    // post does not take ownership of the form, and its parts are read while the upload runs, so
    // it must live as long as the reply, whose deletion then frees it.
    form->setParent(reply);
    // An answer is a few kilobytes; one that runs on is cut off, not held in memory.
    auto tooLarge = std::make_shared<bool>(false);
    // total is -1 while the length is unknown, so the larger value counts: a declared length over
    // 1048576 ends the transfer at the first report, an undeclared one once the received bytes
    // pass the limit.
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, tooLarge](qint64 received, qint64 total) {
        if (!*tooLarge && std::max(received, total) > longestAnswer) {
            *tooLarge = true;
            // abort makes the reply finish with a transport error, so the flag is set first and
            // tested first in the handler; otherwise this would pass for a network failure.
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, done, tooLarge] {
        reply->deleteLater();
        const QNetworkReply::NetworkError error = reply->error();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        RecognitionResult result;
        if (*tooLarge) {
            result = RecognitionError{QLatin1String(RecognitionError::answerDomain), RecognitionError::tooLarge}.result();
        } else if (isTransportError(error) || !status.isValid()) {
            // A transfer that times out also ends here, since Qt aborts it with
            // OperationCanceledError.
            result = RecognitionError{QLatin1String(RecognitionError::networkDomain), qint64(error)}.result();
        } else {
            const auto matches = read(status.toInt(), reply->readAll());
            result = matches ? RecognitionMatch::result(*matches) : matches.error().result();
        }
        if (done)
            done(result);
    });
}

Expected<QList<RecognitionMatch>, RecognitionError> AudDBackend::read(int httpStatus, const QByteArray &body)
{
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    const QJsonObject answer = document.object();
    // The service's own error, in the body of an error status or of a 200.
    std::optional<RecognitionError> serviceError;
    if (parseError.error == QJsonParseError::NoError && answer.value(QLatin1String("status")).toString() == QLatin1String("error")) {
        // Codes are whole numbers; any other number (1e300 has no 64-bit form) is no code.
        const std::optional<qint64> code =
            JsonObjectReader::integer(answer.value(QLatin1String("error")).toObject().value(QLatin1String("error_code")));
        if (code)
            serviceError = RecognitionError{QLatin1String(RecognitionError::auddDomain), *code};
        else
            serviceError = RecognitionError{QLatin1String(RecognitionError::answerDomain), RecognitionError::unexpectedShape};
    }
    // The status outranks the service's own error: code 5 in a 200 is returned as it is, but in a
    // 403 it is attached to an HTTP error 403. A redirect is not followed, so a 302 fails here
    // too.
    if (httpStatus < 200 || httpStatus > 299) {
        RecognitionError error{QLatin1String(RecognitionError::httpDomain), httpStatus};
        if (serviceError)
            error.underlying.append(*serviceError);
        return Unexpected(error);
    }
    // Tested after the status, so that an HTML error page sent with a 502 is reported as HTTP 502
    // and not as bad JSON.
    if (parseError.error != QJsonParseError::NoError)
        return Unexpected(RecognitionError{QLatin1String(RecognitionError::answerDomain), RecognitionError::notJSON});
    if (serviceError)
        return Unexpected(*serviceError);
    if (!document.isObject() || answer.value(QLatin1String("status")).toString() != QLatin1String("success"))
        return Unexpected(RecognitionError{QLatin1String(RecognitionError::answerDomain), RecognitionError::unexpectedShape});

    const QJsonValue result = answer.value(QLatin1String("result"));
    QList<RecognitionMatch> matches;
    // A success without a result means that no song was recognised: an empty list, not an error.
    if (result.isNull() || result.isUndefined())
        return matches;
    if (result.isObject()) {
        matches.append(match(result.toObject()));
        return matches;
    }
    if (!result.isArray())
        return Unexpected(RecognitionError{QLatin1String(RecognitionError::answerDomain), RecognitionError::unexpectedShape});
    for (const QJsonValue &item : result.toArray()) {
        // One item of another type fails the whole answer, and the songs read before it are
        // dropped.
        if (!item.isObject())
            return Unexpected(RecognitionError{QLatin1String(RecognitionError::answerDomain), RecognitionError::unexpectedShape});
        matches.append(match(item.toObject()));
    }
    return matches;
}

RecognitionMatch AudDBackend::match(const QJsonObject &item)
{
    RecognitionMatch found;
    found.title = text(item.value(QLatin1String("title")));
    found.artist = text(item.value(QLatin1String("artist")));
    const QJsonObject appleMusic = item.value(QLatin1String("apple_music")).toObject();
    found.appleMusic = webAddress(appleMusic.value(QLatin1String("url")));
    // Apple's artwork addresses leave the size open: "{w}x{h}".
    QString artwork = appleMusic.value(QLatin1String("artwork")).toObject().value(QLatin1String("url")).toString();
    // With artworkSide at 600, "{w}x{h}" becomes "600x600". A missing address stays empty here and
    // is turned down by webAddress, which leads to Spotify's picture.
    artwork.replace(QLatin1String("{w}"), QString::number(artworkSide)).replace(QLatin1String("{h}"), QString::number(artworkSide));
    found.artwork = webAddress(artwork);
    if (!found.artwork) {
        // A missing level gives an empty object, so an answer without Spotify data ends in an
        // empty array and needs no checks on the way.
        const QJsonArray images = item.value(QLatin1String("spotify")).toObject().value(QLatin1String("album")).toObject().value(QLatin1String("images")).toArray();
        if (!images.isEmpty())
            found.artwork = webAddress(images.first().toObject().value(QLatin1String("url")));
    }
    found.web = webAddress(item.value(QLatin1String("song_link")));
    return found;
}

std::optional<QUrl> AudDBackend::webAddress(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    const QUrl url(value.toString(), QUrl::StrictMode);
    // A relative text such as "song/1" is a valid QUrl, so the scheme and the host are tested as
    // well.
    if (!url.isValid() || url.host().isEmpty() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
        return std::nullopt;
    return url;
}
