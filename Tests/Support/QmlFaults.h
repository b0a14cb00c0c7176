#pragma once

// What counts as a QML or meta-object warning: a fault of the views or a call into C++ that does
// not exist. The test mains fail the running test on one; the whole-program tests look for them
// in the program's output.

#include <QLatin1StringView>
#include <QString>
#include <QStringList>

#include <array>

namespace QmlFaults {

// A message of the given logging category ("qml", "js", "qt.qml.…"), or one whose text marks it.
[[nodiscard]] inline bool isFault(QLatin1StringView category, const QString &message)
{
    if (category == QLatin1StringView("qml") || category == QLatin1StringView("js") || category.startsWith(QLatin1StringView("qt.qml")))
        return true;
    static const std::array<QLatin1StringView, 20> marks = {
        QLatin1StringView(".qml:"), QLatin1StringView("TypeError"), QLatin1StringView("ReferenceError"),
        QLatin1StringView("is not a function"), QLatin1StringView("No such method"), QLatin1StringView("Binding loop"),
        QLatin1StringView("QMetaObject::"), QLatin1StringView("QMetaProperty::"), QLatin1StringView("QObject::connect"),
        QLatin1StringView("Cannot read property"), QLatin1StringView("Unable to assign"), QLatin1StringView("is not installed"),
        QLatin1StringView("is not a type"), QLatin1StringView("Cannot assign to non-existent property"),
        QLatin1StringView("QQmlComponent"), QLatin1StringView("QQmlApplicationEngine failed"),
        QLatin1StringView("Could not convert argument"), QLatin1StringView("Passing incompatible arguments"),
        QLatin1StringView("Could not find any constructor"), QLatin1StringView("QQmlExpression")};
    for (const QLatin1StringView mark : marks)
        if (message.contains(mark))
            return true;
    return false;
}

// The lines of a program's output that are such warnings.
[[nodiscard]] inline QStringList in(const QString &output)
{
    QStringList found;
    for (const QString &line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (isFault(QLatin1StringView(), line))
            found << line;
    return found;
}

} // namespace QmlFaults
