/*
 * Replaces UTF-16 units of the control and format categories one for one, then removes credentials
 * from the result, so that step sees the text about to be printed.
 */
#include "Velumora/App/SelfTests/ProbeText.h"

#include "Velumora/Model/ViewModels/EventLogModel.h"

QString ProbeText::printable(const QString &text)
{
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        const QChar::Category category = c.category();
        shown.append(category == QChar::Other_Control || category == QChar::Other_Format ? QChar(QChar::ReplacementCharacter) : c);
    }
    return EventLogModel::withoutCredentials(shown);
}
