/*
 * Flattens an error and the errors nested in it into one list, and derives from that list both the
 * log text and the result for the listener. describe() and result() both walk chain(), so an error
 * past its limit affects neither. The messages are translated at each call.
 */
#include "Velumora/System/RecognitionError.h"

#include <QCoreApplication>
#include <QQueue>

#include <algorithm>

QList<RecognitionError> RecognitionError::chain() const
{
    QList<RecognitionError> list;
    QQueue<RecognitionError> queue;
    queue.enqueue(*this);
    // The limit also ends the walk of a very wide or deep tree; errors still queued then are
    // dropped.
    while (!queue.isEmpty() && list.size() < chainLimit) {
        RecognitionError next = queue.dequeue();
        for (const RecognitionError &carried : std::as_const(next.underlying))
            queue.enqueue(carried);
        // The carried errors are already queued, so the listed copy goes without them and none
        // appears twice.
        next.underlying.clear();
        list.append(std::move(next));
    }
    return list;
}

QString RecognitionError::describe() const
{
    QStringList parts;
    for (const RecognitionError &error : chain())
        parts.append(error.domain + QLatin1Char(' ') + QString::number(error.code));
    return parts.join(QStringLiteral(" → "));
}

bool RecognitionError::isRefusal() const
{
    // For the service's own errors, the whole range 900 to 999 counts as a refusal.
    if (domain == QLatin1String(auddDomain))
        return code >= 900 && code <= 999;
    if (domain == QLatin1String(httpDomain))
        return code == 401 || code == 403;
    return false;
}

bool RecognitionError::isConnectionError() const
{
    return domain == QLatin1String(networkDomain);
}

RecognitionResult RecognitionError::result() const
{
    const QList<RecognitionError> errors = chain();
    // Refusal is tested before connection: HTTP 401 carrying a Network error is still refused,
    // described as "HTTP 401 → Network" and that error's code.
    if (std::any_of(errors.begin(), errors.end(), [](const RecognitionError &e) { return e.isRefusal(); }))
        return RecognitionResult::refused(describe());
    if (std::any_of(errors.begin(), errors.end(), [](const RecognitionError &e) { return e.isConnectionError(); }))
        return RecognitionResult::failure(connectionMessage(), describe());
    return RecognitionResult::failure(noAnswerMessage(), describe());
}

QString RecognitionError::preparationMessage()
{
    return QCoreApplication::translate("Velumora", "Не вдалося підготувати звук для служби розпізнавання.");
}

QString RecognitionError::connectionMessage()
{
    return QCoreApplication::translate("Velumora", "Немає зв’язку зі службою розпізнавання. Перевірте інтернет і спробуйте ще раз.");
}

QString RecognitionError::noAnswerMessage()
{
    return QCoreApplication::translate("Velumora", "Служба розпізнавання не відповіла. Спробуйте трохи згодом.");
}
