#pragma once

// A view test under its own Appearance: the QML Theme follows it, and the application's palette,
// which a test switches between light and dark, is put back afterwards.

#include "Velumora/Views/Appearance.h"

#include <QGuiApplication>
#include <QPalette>

#include <gtest/gtest.h>

#include <memory>

class AppearanceTest : public testing::Test {
protected:
    void SetUp() override
    {
        appearance = std::make_unique<Appearance>(nullptr);
        Appearance::setInstance(appearance.get());
        palette = QGuiApplication::palette();
    }
    void TearDown() override
    {
        QGuiApplication::setPalette(palette);
        Appearance::setInstance(nullptr);
    }

    std::unique_ptr<Appearance> appearance;
    // The palette the test started with.
    QPalette palette;
};
