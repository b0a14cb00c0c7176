#pragma once

// The real model with a fake engine and a settings file of its own, a small catalog, and the
// appearance the views read; for the tests of the player bar, the tray panel and the log window.

#include "Velumora/Model/WholeModel.h"
#include "Velumora/Model/Genre.h"
#include "Velumora/Model/ModelFakes.h"
#include "Velumora/Views/Appearance.h"
#include "VelumoraCore/StationPalette.h"

#include <QGuiApplication>
#include <QPalette>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

inline Station harnessStation(const QString &id, const QString &name, const QStringList &tags, bool featured = false)
{
    Station station;
    station.id = id;
    station.name = name;
    station.tags = tags;
    station.countryCode = QStringLiteral("UA");
    station.bitrate = 128;
    station.featured = featured;
    station.streams = {QUrl(QStringLiteral("http://127.0.0.1:9/") + id)};
    return station;
}

// Twelve featured stations, the first is "Радіо Рокс".
inline StationCatalog harnessCatalog()
{
    const QList<std::pair<const char *, const char *>> names = {
        {"roks", "Радіо Рокс"}, {"hit-fm", "Хіт FM"}, {"jazz-24", "Jazz24"}, {"kiss", "Kiss FM"},
        {"retro", "Ретро FM"}, {"lux", "Люкс FM"}, {"melody", "Radio Melodia"}, {"nrj", "NRJ"},
        {"promin", "Радіо Промінь"}, {"kultura", "Радіо Культура"}, {"maximum", "Radio Maximum"}, {"bayraktar", "Бандерстат"},
    };
    const QStringList tags = {QStringLiteral("rock"), QStringLiteral("pop"), QStringLiteral("jazz"), QStringLiteral("dance")};
    QList<Station> stations;
    for (qsizetype i = 0; i < names.size(); ++i)
        stations << harnessStation(QString::fromUtf8(names[i].first), QString::fromUtf8(names[i].second), {tags[i % tags.size()]}, true);
    return StationCatalog(1, stations);
}

class NowPlayingHarness : public testing::Test {
protected:
    void SetUp() override
    {
        appearance = std::make_unique<Appearance>(nullptr);
        Appearance::setInstance(appearance.get());
        appearance->setOwnReduceMotion(true);
        palette = QGuiApplication::palette();
        engine = std::make_shared<FakePlaybackEngine>();
        AppModelServices services;
        services.now = [this] { return clock; };
        services.makeRecorder = [this](bool) { return recorder; };
        model = std::make_unique<AppModel>(harnessCatalog(), settings.suite(), engine, nullptr, std::move(services));
    }
    void TearDown() override
    {
        model.reset();
        QGuiApplication::setPalette(palette);
        Appearance::setInstance(nullptr);
    }
    void setDark(bool dark) { QGuiApplication::setPalette(Appearance::palette(dark, palette)); }
    [[nodiscard]] Station roks() const { return *model->catalog().station(QStringLiteral("roks")); }
    [[nodiscard]] QVariantMap modelProperty() { return {{QStringLiteral("model"), QVariant::fromValue(model.get())}}; }

    // The model's wall clock: it stands still unless a test moves it.
    QDateTime clock = QDateTime(QDate(2026, 12, 26), QTime(21, 30), Qt::UTC);
    std::unique_ptr<Appearance> appearance;
    QPalette palette;
    SettingsFile settings;
    std::shared_ptr<FakePlaybackEngine> engine;
    // The listener's recorder, which keeps what it is asked.
    std::shared_ptr<FakeRecorder> recorder = std::make_shared<FakeRecorder>();
    std::unique_ptr<AppModel> model;
};
