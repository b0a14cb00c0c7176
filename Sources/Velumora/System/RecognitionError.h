#pragma once

// Why a recognition service gave no answer, as a chain: the error and the errors it carries (a
// service error may wrap a network error, an HTTP status an error of the service). Which of them
// the chain holds decides what the listener is told.

#include "Velumora/Model/Ports/Recognizer.h"

#include <QList>
#include <QString>

struct RecognitionError {
    // The domains this program's backends report in.
    static constexpr char networkDomain[] = "Network"; // the connection: QNetworkReply's error code
    static constexpr char httpDomain[] = "HTTP"; // an answer with an error status: the status
    static constexpr char answerDomain[] = "Answer"; // an answer that cannot be read
    static constexpr char auddDomain[] = "AudD"; // the service's own error code
    // Codes of the answer domain.
    static constexpr qint64 notJSON = 1;
    static constexpr qint64 unexpectedShape = 2;
    static constexpr qint64 tooLarge = 3;

    // At most this many errors of a chain are looked at.
    static constexpr qsizetype chainLimit = 16;

    QString domain;
    qint64 code = 0;
    // What this error carries, in order.
    QList<RecognitionError> underlying {};

    bool operator==(const RecognitionError &) const = default;

    // The error itself, then what it carries, breadth first; at most chainLimit errors.
    [[nodiscard]] QList<RecognitionError> chain() const;
    // "domain code" of each error of the chain, joined by " → ". Never the service's texts: an
    // answer may repeat the request, token and all.
    [[nodiscard]] QString describe() const;

    // The service refuses the listener's token (wrong, missing, or its allowance used up).
    [[nodiscard]] bool isRefusal() const;
    // The service could not be reached or the connection broke.
    [[nodiscard]] bool isConnectionError() const;

    // A refusal anywhere in the chain: not allowed; else a connection error anywhere in it: no
    // connection; else the service did not answer.
    [[nodiscard]] RecognitionResult result() const;

    // The user-facing messages, in the current language.
    [[nodiscard]] static QString preparationMessage();
    [[nodiscard]] static QString connectionMessage();
    [[nodiscard]] static QString noAnswerMessage();
};
