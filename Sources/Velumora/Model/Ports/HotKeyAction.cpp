/*
 * Ties each hot-key action to its stored name and its visible title. fromRawValue reverses
 * rawValue by trying every action in all(), so the two cannot drift apart.
 */
#include "Velumora/Model/Ports/HotKeyAction.h"

#include "VelumoraCore/Localization.h"

namespace HotKeyActions {

const QList<HotKeyAction> &all()
{
    // Kept by hand: an enum value absent from this list could be stored by name but would not be
    // found again by fromRawValue.
    static const QList<HotKeyAction> actions{HotKeyAction::playPause, HotKeyAction::nextStation, HotKeyAction::previousStation,
                                             HotKeyAction::saveSong,  HotKeyAction::recognize,   HotKeyAction::record,
                                             HotKeyAction::showWindow};
    return actions;
}

QString rawValue(HotKeyAction action)
{
    // There is no default case, so compilers can warn about an unhandled action. showWindow leaves
    // the switch for the final return, which gives every path a value.
    switch (action) {
    case HotKeyAction::playPause:
        // These strings are keys in saved maps; HotKey::decodeMap silently leaves out an entry
        // whose name has changed.
        return QStringLiteral("playPause");
    case HotKeyAction::nextStation:
        return QStringLiteral("nextStation");
    case HotKeyAction::previousStation:
        return QStringLiteral("previousStation");
    case HotKeyAction::saveSong:
        return QStringLiteral("saveSong");
    case HotKeyAction::recognize:
        return QStringLiteral("recognize");
    case HotKeyAction::record:
        return QStringLiteral("record");
    case HotKeyAction::showWindow:
        break;
    }
    return QStringLiteral("showWindow");
}

QString title(HotKeyAction action)
{
    switch (action) {
    case HotKeyAction::playPause:
        return Localization::text("Слухати / Пауза");
    case HotKeyAction::nextStation:
        return Localization::text("Наступна станція");
    case HotKeyAction::previousStation:
        return Localization::text("Попередня станція");
    case HotKeyAction::saveSong:
        return Localization::text("Зберегти цю пісню");
    case HotKeyAction::recognize:
        return Localization::text("Що це за пісня?");
    case HotKeyAction::record:
        return Localization::text("Записувати ефір");
    case HotKeyAction::showWindow:
        break;
    }
    return Localization::text("Показати Velumora");
}

std::optional<HotKeyAction> fromRawValue(const QString &text)
{
    for (HotKeyAction action : all())
        if (rawValue(action) == text)
            return action;
    return std::nullopt;
}

} // namespace HotKeyActions
