// The song recognizer's answers from arbitrary bytes under any status: an answer gives songs with
// web addresses only, or an error that says what it was and becomes a refusal or a failure.
#include "Velumora/System/AudDBackend.h"
#include "Velumora/System/RecognitionError.h"
#include "Velumora/System/RecognitionMatch.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

bool isWeb(const std::optional<QUrl> &url)
{
    return !url || ((url->scheme() == QLatin1String("http") || url->scheme() == QLatin1String("https")) && !url->host().isEmpty());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    // The first two bytes are the status (mostly 200), the rest the body.
    const int code = (data[0] << 8 | data[1]) % 1000;
    const int status = code < 500 ? 200 : code;
    const QByteArray body(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));

    const auto read = AudDBackend::read(status, body);
    if (!read) {
        if (read.error().describe().isEmpty())
            std::abort();
        const RecognitionResult result = read.error().result();
        if (result.kind() != RecognitionResult::notAllowed && result.kind() != RecognitionResult::failed)
            std::abort();
        return 0;
    }
    if (status < 200 || status > 299)
        std::abort();
    for (const RecognitionMatch &match : *read)
        if (!isWeb(match.artwork) || !isWeb(match.appleMusic) || !isWeb(match.web))
            std::abort();
    const RecognitionResult result = RecognitionMatch::result(*read);
    if (result.kind() == RecognitionResult::found && (!result.song() || result.song()->track.title.trimmed().isEmpty()))
        std::abort();
    return 0;
}
