#include "Velumora/App/Shell/PageLeftTrim.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QQmlEngine>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

constexpr int delay = int(PageLeftTrim::delay.count());

TEST(PageLeftTrim, PagesLeftInQuickSuccessionGiveBackOnceAfterThePause)
{
    PageLeftTrim trim;
    int trims = 0;
    trim.onTrimmed = [&] { ++trims; };
    for (int page = 0; page < 4; ++page) {
        trim.pageLeft();
        QTest::qWait(delay / 4);
    }
    EXPECT_EQ(trims, 0) << "a listener still clicking through pages is not held up";
    EXPECT_TRUE(QTest::qWaitFor([&] { return trims == 1; }, delay * 3));
    QTest::qWait(delay + 200);
    EXPECT_EQ(trims, 1);

    trim.pageLeft();
    EXPECT_TRUE(QTest::qWaitFor([&] { return trims == 2; }, delay * 3)) << "each pause gives back once";
}

TEST(PageLeftTrim, ThePageScriptsGarbageGoesFirst)
{
    QQmlEngine engine;
    QPointer<QObject> orphan;
    {
        // An object only the page's scripts held, the page gone.
        auto *object = new QObject;
        QQmlEngine::setObjectOwnership(object, QQmlEngine::JavaScriptOwnership);
        orphan = object;
        (void)engine.newQObject(object);
    }
    PageLeftTrim trim(&engine);
    bool trimmed = false;
    trim.onTrimmed = [&] { trimmed = true; };
    trim.pageLeft();
    ASSERT_TRUE(QTest::qWaitFor([&] { return trimmed; }, delay * 3));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(orphan.isNull());
}

#if !defined(VELUMORA_ADDRESS_SANITIZER)
double residentAnonymousMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("RssAnon:"))
            return line.mid(8).trimmed().split(' ').first().toDouble() / 1024;
    return -1;
}

TEST(PageLeftTrim, WhatAPageFreedLeavesTheProcess)
{
    // A page's many small objects, freed but for the last one: the heap cannot shrink from its
    // top, and the allocator keeps the pages below for itself until it is asked.
    std::vector<std::unique_ptr<char[]>> objects;
    for (int i = 0; i < 4000; ++i) {
        objects.emplace_back(new char[8192]);
        std::fill_n(objects.back().get(), 8192, char(i));
    }
    objects.erase(objects.begin(), objects.end() - 1);
    const double before = residentAnonymousMiB();
    ASSERT_GT(before, 0);

    PageLeftTrim trim;
    bool trimmed = false;
    trim.onTrimmed = [&] { trimmed = true; };
    trim.pageLeft();
    ASSERT_TRUE(QTest::qWaitFor([&] { return trimmed; }, delay * 3));
    EXPECT_LT(residentAnonymousMiB(), before - 16) << "of the 31 MiB freed";
}
#endif

} // namespace
