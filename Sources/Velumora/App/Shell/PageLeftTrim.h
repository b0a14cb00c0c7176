#pragma once

// What a page of the main window leaves behind: once the listener has moved to another page, or
// opened or closed a sheet, and stayed a moment, the heap's free pages go back to the system. The
// page went with its items, but the allocator would keep its memory for the next requests, so
// each page visited would leave the window a little larger.

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QTimer>

#include <chrono>
#include <functional>

class PageLeftTrim : public QObject {
    Q_OBJECT

public:
    // Long enough for the page that was left to be gone, and for a listener clicking through
    // pages to settle on one: each pause gives back once.
    static constexpr std::chrono::milliseconds delay{2000};

    // With an engine, its garbage goes first: the page's script objects hold some of the heap.
    explicit PageLeftTrim(QQmlEngine *engine = nullptr, QObject *parent = nullptr);

    // Called after each trim (for the log and the tests).
    std::function<void()> onTrimmed;

public Q_SLOTS:
    void pageLeft();

private:
    void trim();

    QPointer<QQmlEngine> m_engine;
    QTimer m_wait;
};
