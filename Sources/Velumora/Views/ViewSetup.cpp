/*
 * Registers the image providers on a QML engine and connects them to one AppModel. connectModel
 * runs prepare first, because it needs the artwork provider that prepare adds. It then installs
 * two lookups, for own pictures and for logos, and turns later changes in the model into
 * stationChanged or allChanged signals on the provider. The meter travels separately, as a dynamic
 * property of the engine.
 */
#include "Velumora/Views/ViewSetup.h"

#include "Velumora/Model/AppModel.h"
#include "Velumora/Model/Parts/StationLibrary.h"
#include "Velumora/Model/Parts/TrackFlow.h"
#include "Velumora/Model/Services/LogoBox.h"
#include "Velumora/Views/ArtworkImageProvider.h"
#include "Velumora/Views/ControlAccessible.h"
#include "Velumora/Views/SymbolImageProvider.h"

#include <QHash>
#include <QPointer>
#include <QQmlEngine>
#include <QSet>

#include <memory>

namespace {

constexpr char meterProperty[] = "velumoraSpectrumMeter";

// The stations whose pictures a logo box decides, so that its arrival reloads just those.
struct LogoWatchers {
    // Boxes are keyed by address, so an entry is removed when its box is destroyed; a later box at
    // the same address then starts with its own connections.
    QHash<const LogoBox *, QSet<QString>> stations;
};

} // namespace

namespace ViewSetup {

// Each step checks what the engine already has, so a repeated call adds no second path or
// provider. The engine takes ownership of the providers handed to it.
void prepare(QQmlEngine &engine)
{
    // Qt 6.4 does not look in the compiled-in module folder by itself.
    if (!engine.importPathList().contains(QStringLiteral("qrc:/qt/qml")))
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    if (!engine.imageProvider(QLatin1String(SymbolImageProvider::providerName)))
        engine.addImageProvider(QLatin1String(SymbolImageProvider::providerName), new SymbolImageProvider);
    if (!engine.imageProvider(QLatin1String(ArtworkImageProvider::providerName)))
        engine.addImageProvider(QLatin1String(ArtworkImageProvider::providerName), new ArtworkImageProvider);
    ControlAccessible::install();
}

ArtworkImageProvider *artwork(QQmlEngine &engine)
{
    return qobject_cast<ArtworkImageProvider *>(engine.imageProvider(QLatin1String(ArtworkImageProvider::providerName)));
}

void connectModel(QQmlEngine &engine, AppModel &model)
{
    prepare(engine);
    ArtworkImageProvider *provider = artwork(engine);
    // The lookups stay with the provider after this function returns, so they hold a guarded
    // pointer and answer with nothing once the model is gone.
    const QPointer<AppModel> guarded(&model);

    provider->setPictureLookup([guarded](const QString &id) {
        if (!guarded)
            return QImage();
        const std::optional<Station> station = guarded->library()->station(id);
        return station ? guarded->library()->artwork(*station) : QImage();
    });

    // Shared ownership keeps the table alive for the lookup and for the signal handlers connected
    // inside it.
    const auto watchers = std::make_shared<LogoWatchers>();
    provider->setLogoLookup([guarded, provider, watchers](const QString &id) -> std::optional<ArtworkImageProvider::Logo> {
        if (!guarded)
            return std::nullopt;
        const std::optional<Station> station = guarded->library()->station(id);
        // Asking for the box is what starts its download.
        LogoBox *box = station ? guarded->trackFlow()->logoBox(*station) : nullptr;
        if (!box)
            return std::nullopt;
        auto watched = watchers->stations.find(box);
        // Connections are made on the first request for a box. Several stations can then share it
        // without the same change being announced once per request.
        if (watched == watchers->stations.end()) {
            watched = watchers->stations.insert(box, {});
            const auto announce = [watchers, box, provider] {
                // value returns a copy of the set, so a lookup made in answer to the signal can
                // add stations without disturbing this loop.
                for (const QString &each : watchers->stations.value(box))
                    Q_EMIT provider->stationChanged(each);
            };
            QObject::connect(box, &LogoBox::imageChanged, provider, announce);
            QObject::connect(box, &LogoBox::fillsChanged, provider, announce);
            QObject::connect(box, &QObject::destroyed, provider, [watchers, box] { watchers->stations.remove(box); });
        }
        // Noted before the image is tested, so a station whose logo has not arrived yet is still
        // told when it does.
        watched->insert(id);
        if (box->image().isNull())
            return std::nullopt;
        return ArtworkImageProvider::Logo{box->image(), box->fills()};
    });

    // Own pictures change with the library's picture table; only the stations whose entry
    // changed load again.
    const auto pictures = std::make_shared<QHash<QString, QString>>(model.library()->tree().artwork);
    QObject::connect(model.library(), &StationLibrary::treeChanged, provider, [guarded, provider, pictures] {
        if (!guarded)
            return;
        const QHash<QString, QString> &now = guarded->library()->tree().artwork;
        if (now == *pictures)
            return;
        // Two passes are needed: going from {a: 1, b: 2} to {a: 1, c: 3}, the first finds c as new
        // or altered, the second finds b as removed.
        QSet<QString> changed;
        for (auto each = now.cbegin(); each != now.cend(); ++each)
            if (pictures->value(each.key()) != each.value())
                changed.insert(each.key());
        for (auto each = pictures->cbegin(); each != pictures->cend(); ++each)
            if (!now.contains(each.key()))
                changed.insert(each.key());
        *pictures = now;
        // The snapshot is already replaced here, so a tree change set off by a receiver is
        // compared with the new table.
        for (const QString &id : std::as_const(changed))
            Q_EMIT provider->stationChanged(id);
    });
    QObject::connect(model.trackFlow(), &TrackFlow::showLogosChanged, provider, &ArtworkImageProvider::allChanged);

    setMeter(engine, model.meter());
}

// The pointer is stored as void *, so meter has to cast back to the same type. The engine does not
// own the meter.
void setMeter(QQmlEngine &engine, SpectrumMeter *meter)
{
    engine.setProperty(meterProperty, QVariant::fromValue(static_cast<void *>(meter)));
}

SpectrumMeter *meter(const QQmlEngine &engine)
{
    // A property that was never set yields a null pointer.
    return static_cast<SpectrumMeter *>(engine.property(meterProperty).value<void *>());
}

} // namespace ViewSetup
