#pragma once

// What making the windows leaves behind: compiling the views, registering their types and laying
// out the first page read code and data that drawing the window never reads again, and left
// garbage and free heap pages. Once a newly made window has drawn and a few seconds have passed,
// the garbage is collected, the heap trimmed and the pages of the views' files handed back; the
// kernel reads back the ones the window still draws with as it draws them.

#include "Platform/ResidentPages.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <functional>

class StartupTrim : public QObject {
    Q_OBJECT

public:
    // After the first frame: long enough for the station's first title, its picture and the
    // page the listener goes to first.
    static constexpr std::chrono::milliseconds standardDelay{5000};

    StartupTrim(QQuickWindow *window, QQmlEngine *engine, ResidentPages::Files files, std::chrono::milliseconds delay,
                QObject *parent = nullptr);

    // Called once, with the bytes of the mappings handed back (for the log and the tests).
    std::function<void(std::uint64_t)> onTrimmed;

private:
    void trim();

    QPointer<QQmlEngine> m_engine;
    ResidentPages::Files m_files;
    QTimer m_wait;
};
