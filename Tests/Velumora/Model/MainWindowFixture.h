#pragma once

// A small fixed library for the main window's tests and screenshots: a catalog of four stations
// with Cyrillic names (two featured), and a library of two of them, an own station and a folder
// with one more inside.

#include "ModelFakes.h"
#include "WholeModel.h"

#include "VelumoraCore/Library.h"
#include "VelumoraCore/StationCatalog.h"

#include <memory>

namespace MainWindowFixture {

inline Station station(const QString &id, const QString &name, const QString &country, const QStringList &tags, bool featured = false)
{
    Station s;
    s.id = id;
    s.name = name;
    s.streams = {QUrl(QStringLiteral("http://127.0.0.1:9/") + id)};
    s.countryCode = country;
    s.tags = tags;
    s.featured = featured;
    return s;
}

inline StationCatalog catalog(bool withFeatured = true)
{
    return StationCatalog(1, {station(QStringLiteral("ua.promin"), QStringLiteral("Радіо Промінь"), QStringLiteral("UA"), {QStringLiteral("pop")}, withFeatured),
                              station(QStringLiteral("ua.kultura"), QStringLiteral("Радіо Культура"), QStringLiteral("UA"), {QStringLiteral("classical")}, withFeatured),
                              station(QStringLiteral("ua.jazz"), QStringLiteral("Джаз Київ"), QStringLiteral("UA"), {QStringLiteral("jazz")}),
                              station(QStringLiteral("pl.trojka"), QStringLiteral("Трійка"), QStringLiteral("PL"), {QStringLiteral("rock")})});
}

inline const QString ownID = QStringLiteral("own:5f1c0c2e-9a8b-4c1d-8e2f-3a4b5c6d7e8f");

// Промінь, Культура, the own "Моя хвиля", then the folder "Вечір" holding Джаз Київ.
inline Library library()
{
    Library library;
    library.add(QStringLiteral("ua.promin"));
    library.add(QStringLiteral("ua.kultura"));
    library.add(ownID, std::nullopt, std::nullopt, station(ownID, QStringLiteral("Моя хвиля"), QStringLiteral("UA"), {QStringLiteral("ambient")}));
    const QUuid evening = library.addFolder(QStringLiteral("Вечір"));
    library.add(QStringLiteral("ua.jazz"), evening);
    return library;
}

// A model over the fixed catalog and library with a fake engine and no data files.
struct Harness {
    explicit Harness(bool withFeatured = true)
        : engine(std::make_shared<FakePlaybackEngine>()),
          model(std::make_unique<AppModel>(catalog(withFeatured), settings.suite(), engine, nullptr))
    {
        model->library()->setTree(library());
    }
    SettingsFile settings;
    std::shared_ptr<FakePlaybackEngine> engine;
    std::unique_ptr<AppModel> model;
};

} // namespace MainWindowFixture
