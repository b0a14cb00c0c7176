// Output entries made from the server's sinks, and the symbol each one shows.

#include "Velumora/Audio/AudioDevices.h"
#include "Velumora/Audio/OutputDevice.h"

#include "Support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

TEST(OutputDevice, SymbolFollowsTheFirstMatchingRule)
{
    struct Case {
        const char *name;
        bool airPlay;
        bool builtIn;
        const char *symbol;
    };
    // Rows with a flag set carry names that a later rule would catch too: an AirPods name is
    // airplayaudio while isAirPlay is set but airpods without flags, and Headphones is
    // laptopcomputer while isBuiltIn is set. The capitals in EARPODS and НАВУШНИКИ show that case
    // does not matter. A name that matches nothing ends at hifispeaker.
    const Case cases[] = {
        {"Living Room", true, false, "airplayaudio"},
        {"Anna's AirPods", true, false, "airplayaudio"},
        {"Built-in Audio Analog Stereo", false, true, "laptopcomputer"},
        {"Headphones", false, true, "laptopcomputer"},
        {"Anna's AirPods Pro", false, false, "airpods"},
        {"EARPODS", false, false, "earpods"},
        {"USB Headphones", false, false, "headphones"},
        {"Бездротові навушники", false, false, "headphones"},
        {"Студійні НАВУШНИКИ", false, false, "headphones"},
        {"HDMI Output", false, false, "hifispeaker"},
    };
    for (const Case &c : cases) {
        OutputDevice device;
        // Some names are Cyrillic, so they are read as UTF-8; the symbols are plain ASCII, for
        // which Latin-1 is enough.
        device.name = QString::fromUtf8(c.name);
        device.isAirPlay = c.airPlay;
        device.isBuiltIn = c.builtIn;
        EXPECT_EQ(device.symbol(), QString::fromLatin1(c.symbol)) << c.name;
    }
}

TEST(OutputDevice, EntriesDifferingOnlyInSourceDiffer)
{
    OutputDevice first{QStringLiteral("raop_sink.kitchen"), QStringLiteral("Kitchen"), 7, std::nullopt, true, false};
    OutputDevice second = first;
    second.source = 1;
    EXPECT_NE(first, second);
    // A hash may collide for unequal values in general, but for this fixed pair a difference shows
    // that source takes part in the hash. Equal entries must hash alike, which is checked once
    // source is empty again.
    EXPECT_NE(qHash(first), qHash(second));
    second.source.reset();
    EXPECT_EQ(first, second);
    EXPECT_EQ(qHash(first), qHash(second));
}

TEST(AudioDevices, SinksBecomeEntriesWithTheirKind)
{
    struct Case {
        const char *label;
        bool raop;
        const char *bus;
        const char *formFactor;
        bool airPlay;
        bool builtIn;
    };
    // Either sign is enough for a built-in entry: the bus pci with no form factor, or the form
    // factor internal with no bus. The AirPlay row carries both signs and still must not count as
    // built in, so the raop flag goes first.
    const Case cases[] = {
        {"a sound card on the PCI bus", false, "pci", "", false, true},
        {"an internal speaker", false, "", "internal", false, true},
        {"a USB headset", false, "usb", "headset", false, false},
        {"a Bluetooth speaker", false, "bluetooth", "speaker", false, false},
        {"a null sink", false, "", "", false, false},
        {"an AirPlay receiver, never built in", true, "pci", "internal", true, false},
    };
    for (const Case &c : cases) {
        const OutputDevice device = AudioDevices::entry(4, QStringLiteral("sink.name"), QStringLiteral("Sink"), c.raop,
                                                        QString::fromLatin1(c.bus), QString::fromLatin1(c.formFactor));
        EXPECT_EQ(device.isAirPlay, c.airPlay) << c.label;
        EXPECT_EQ(device.isBuiltIn, c.builtIn) << c.label;
        EXPECT_EQ(device.id, QStringLiteral("sink.name")) << c.label;
        EXPECT_EQ(device.name, QStringLiteral("Sink")) << c.label;
        EXPECT_EQ(device.deviceID, 4U) << c.label;
        EXPECT_FALSE(device.source) << c.label;
    }
    // A sink without a description is shown by its name.
    EXPECT_EQ(AudioDevices::entry(1, QStringLiteral("plain"), {}, false, {}, {}).name, QStringLiteral("plain"));
}

} // namespace
