// The test main's message handler: a QML or meta-object warning fails the running test.

#include <QObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QtGlobal>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Runs a QML snippet that warns as it is made.
void runQml(const char *source)
{
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(source, QUrl(QStringLiteral("qrc:/Broken.qml")));
    std::unique_ptr<QObject> made(component.create());
}

TEST(QmlWarnings, FailTheRunningTest)
{
    // A call to a method the object does not have.
    EXPECT_NONFATAL_FAILURE(runQml("import QtQml\nQtObject { Component.onCompleted: this.toggleFavorite(\"x\") }"),
                            "is not a function");
    // A name nothing declares.
    EXPECT_NONFATAL_FAILURE(runQml("import QtQml\nQtObject { property int n: missing.count }"), "ReferenceError");
    // A module that is not there.
    EXPECT_NONFATAL_FAILURE(runQml("import Velumora.Nowhere\nQtObject {}"), "QML or meta-object warning");
    // The meta-object system's own complaint about a call by name.
    EXPECT_NONFATAL_FAILURE(qWarning("QMetaObject::invokeMethod: No such method AppModel::stepStation(bool)"), "No such method");
}

TEST(QmlWarnings, OtherMessagesPass)
{
    qWarning("a line of the program's own log");
    qInfo("QML is mentioned here only as a word");
}

} // namespace
