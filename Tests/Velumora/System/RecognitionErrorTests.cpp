// What a failed recognition tells the listener: a refusal anywhere in the first 16 errors of the
// chain wins over a connection error, a connection error says there is no connection, anything
// else that the service did not answer; and the technical description of the chain.

#include "Velumora/Model/RecognitionResultPrinter.h"
#include "Support/QtPrinters.h"
#include "Velumora/System/NoRecognitionBackend.h"
#include "Velumora/System/RecognitionError.h"

#include <gtest/gtest.h>

namespace {

RecognitionError error(const char *domain, qint64 code, QList<RecognitionError> underlying = {})
{
    return RecognitionError{QLatin1String(domain), code, std::move(underlying)};
}

const char *const network = RecognitionError::networkDomain;
const char *const http = RecognitionError::httpDomain;
const char *const audd = RecognitionError::auddDomain;
const char *const answer = RecognitionError::answerDomain;

// A chain of `length` errors of another kind, one under the other, ending in `last`.
RecognitionError deepChain(int length, const RecognitionError &last)
{
    RecognitionError chain = last;
    for (int i = 1; i < length; ++i)
        chain = error("Wrapper", i, {chain});
    return chain;
}

TEST(RecognitionError, WhatTheListenerIsTold)
{
    enum class Told { refusal, connection, noAnswer };
    const struct {
        const char *name;
        RecognitionError chain;
        Told told;
        const char *details;
    } cases[] = {
        {"a wrong token", error(audd, 900), Told::refusal, "AudD 900"},
        {"no token and the free limit reached", error(audd, 901), Told::refusal, "AudD 901"},
        {"the token's limit reached", error(audd, 902), Told::refusal, "AudD 902"},
        {"unauthorized", error(http, 401), Told::refusal, "HTTP 401"},
        {"forbidden", error(http, 403), Told::refusal, "HTTP 403"},
        {"a refused token under an error status", error(http, 400, {error(audd, 900)}), Told::refusal, "HTTP 400 → AudD 900"},
        {"connection refused", error(network, 1), Told::connection, "Network 1"},
        {"host not found", error(network, 3), Told::connection, "Network 3"},
        {"a broken connection under an error status", error(http, 502, {error(network, 2)}), Told::connection,
         "HTTP 502 → Network 2"},
        {"a refusal wins over a connection error before it", error(http, 500, {error(network, 2), error(audd, 900)}),
         Told::refusal, "HTTP 500 → Network 2 → AudD 900"},
        {"a server error", error(http, 500), Told::noAnswer, "HTTP 500"},
        {"not found at that address", error(http, 404), Told::noAnswer, "HTTP 404"},
        {"a service error that is no refusal", error(audd, 300), Told::noAnswer, "AudD 300"},
        {"an answer that is no JSON", error(answer, RecognitionError::notJSON), Told::noAnswer, "Answer 1"},
        {"an answer of another shape", error(answer, RecognitionError::unexpectedShape), Told::noAnswer, "Answer 2"},
        {"an AudD code below the refusals", error(audd, 899), Told::noAnswer, "AudD 899"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const RecognitionResult result = c.chain.result();
        switch (c.told) {
        case Told::refusal:
            EXPECT_EQ(result, RecognitionResult::refused(QString::fromUtf8(c.details)));
            break;
        case Told::connection:
            EXPECT_EQ(result, RecognitionResult::failure(RecognitionError::connectionMessage(), QString::fromUtf8(c.details)));
            break;
        case Told::noAnswer:
            EXPECT_EQ(result, RecognitionResult::failure(RecognitionError::noAnswerMessage(), QString::fromUtf8(c.details)));
            break;
        }
    }
}

TEST(RecognitionError, OnlyTheFirstSixteenErrorsOfAChainCount)
{
    // The refusal as the 16th error is seen and wins over the connection error beside it.
    const RecognitionError sixteenth = error("Top", 0, {error(network, 2), deepChain(14, error(audd, 900))});
    ASSERT_EQ(sixteenth.chain().size(), 16);
    EXPECT_EQ(sixteenth.chain().last(), error(audd, 900));
    EXPECT_EQ(sixteenth.result().kind(), RecognitionResult::notAllowed);

    // As the 17th it is not: the connection error speaks.
    const RecognitionError seventeenth = error("Top", 0, {error(network, 2), deepChain(15, error(audd, 900))});
    EXPECT_EQ(seventeenth.chain().size(), 16);
    const RecognitionResult result = seventeenth.result();
    EXPECT_EQ(result.kind(), RecognitionResult::failed);
    EXPECT_EQ(result.message(), RecognitionError::connectionMessage());
    EXPECT_FALSE(result.details()->contains(QLatin1String("AudD")));
}

TEST(RecognitionError, TheChainIsReadBreadthFirst)
{
    const RecognitionError tree = error("A", 1, {error("B", 2, {error("D", 4)}), error("C", 3, {error("E", 5), error("F", 6)})});
    EXPECT_EQ(tree.describe(), QStringLiteral("A 1 → B 2 → C 3 → D 4 → E 5 → F 6"));
    // Each error of the list stands alone.
    for (const RecognitionError &each : tree.chain())
        EXPECT_TRUE(each.underlying.isEmpty());
    // Without underlying errors: no arrow.
    EXPECT_EQ(error(http, 503).describe(), QStringLiteral("HTTP 503"));
    EXPECT_EQ(error(network, -1).describe(), QStringLiteral("Network -1"));
}

TEST(RecognitionError, TheMessagesNameTheRecognitionService)
{
    for (const QString &message :
         {RecognitionError::preparationMessage(), RecognitionError::connectionMessage(), RecognitionError::noAnswerMessage()}) {
        EXPECT_TRUE(message.contains(QStringLiteral("служб"), Qt::CaseInsensitive)) << message.toStdString();
        EXPECT_FALSE(message.contains(QStringLiteral("Shazam"))) << message.toStdString();
    }
    EXPECT_EQ(RecognitionError::connectionMessage(),
              QStringLiteral("Немає зв’язку зі службою розпізнавання. Перевірте інтернет і спробуйте ще раз."));
}

// Without a service the backend says so, and never that it found nothing: it asked nobody.
TEST(NoRecognitionBackend, RefusesAsNotConfigured)
{
    NoRecognitionBackend none;
    EXPECT_FALSE(none.isConfigured());
    EXPECT_EQ(none.name(), QStringLiteral("none"));
    std::optional<RecognitionResult> said;
    none.recognize(RecognitionClip{}, [&](const RecognitionResult &result) { said = result; });
    EXPECT_EQ(said, RecognitionResult::refused(QStringLiteral("not configured")));
}

} // namespace
