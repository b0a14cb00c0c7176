// The model's output choice against a real sound server with null sinks: the chosen device
// unplugged sends the sound to the default output, plugged in again it takes the sound back,
// without anyone touching the choice.

#include "Velumora/Model/ModelFakes.h"

#include "Support/PeerTools.h"
#include "Support/PulseServer.h"
#include "Support/QtPrinters.h"
#include "Velumora/App/Adapters/SystemOutputDevices.h"
#include "Velumora/Model/WholeModel.h"

#include <gtest/gtest.h>

namespace {

// Upper limit for each wait on the sound server, whose notices reach the model some time after the
// change.
constexpr int timeoutMs = 15000;

TEST(AppModelOutputs, AnUnpluggedChoiceFallsBackToTheDefaultAndReturns)
{
    VELUMORA_SKIP_WITHOUT(PulseServer::programs());
    // The speakers are the default here, as systemOutputName shows below; the Cyrillic description
    // checks that such names arrive intact from the server.
    PulseServer pulse({PulseServer::Sink(QStringLiteral("speakers"), QStringLiteral("Колонки")),
                       PulseServer::Sink(QStringLiteral("usb"), QStringLiteral("USB Headset"))});
    const auto started = pulse.start();
    ASSERT_TRUE(started) << started.error();

    SettingsFile settings;
    auto engine = std::make_shared<FakePlaybackEngine>();
    AppModel::Services services;
    services.outputDevices = std::make_shared<SystemOutputDevices>();
    AppModel model(StationCatalog(), settings.suite(), engine, nullptr, std::move(services));
    ASSERT_EQ(model.sound()->outputs().size(), 2) << pulse.describe().toStdString();
    EXPECT_EQ(model.sound()->systemOutputName(), QStringLiteral("Колонки"));

    model.sound()->setOutputID(QStringLiteral("usb"));
    // The fake engine records the outputs it is given. An empty optional in that list stands for
    // the default output, so the last entry tells where the sound goes now.
    ASSERT_FALSE(engine->outputs.isEmpty());
    ASSERT_TRUE(engine->outputs.last());
    EXPECT_EQ(engine->outputs.last()->id, QStringLiteral("usb"));
    EXPECT_TRUE(model.sound()->chosenOutputAvailable());

    // The sink goes but the choice does not: outputID stays usb, which is what lets the sound
    // return later.
    ASSERT_TRUE(pulse.removeSink(QStringLiteral("usb")));
    ASSERT_TRUE(PeerTools::waitFor([&] { return !model.sound()->chosenOutputAvailable(); }, timeoutMs)) << pulse.describe().toStdString();
    EXPECT_EQ(engine->outputs.last(), std::nullopt) << "the default output takes the sound";
    EXPECT_EQ(model.sound()->outputs().size(), 1);
    EXPECT_EQ(model.sound()->outputID(), QStringLiteral("usb"));

    // The sink comes back under the same id, so it matches the kept choice and usb is given to the
    // engine again.
    ASSERT_TRUE(pulse.addSink(PulseServer::Sink(QStringLiteral("usb"), QStringLiteral("USB Headset"))));
    ASSERT_TRUE(PeerTools::waitFor([&] { return model.sound()->chosenOutputAvailable(); }, timeoutMs)) << pulse.describe().toStdString();
    ASSERT_TRUE(engine->outputs.last());
    EXPECT_EQ(engine->outputs.last()->id, QStringLiteral("usb"));

    // A new default is followed by its name only.
    const qsizetype applied = engine->outputs.size();
    // With an output chosen explicitly the default does not matter to the sound, so the count of
    // applied outputs must not grow while the displayed name changes.
    ASSERT_TRUE(pulse.setDefaultSink(QStringLiteral("usb")));
    ASSERT_TRUE(PeerTools::waitFor([&] { return model.sound()->systemOutputName() == QStringLiteral("USB Headset"); }, timeoutMs));
    EXPECT_EQ(engine->outputs.size(), applied);
}

} // namespace
