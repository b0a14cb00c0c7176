/*
 * Picks the best picture available for a station at the moment of the call and has ArtworkRenderer
 * draw it in a square frame.
 */
#include "Velumora/App/Adapters/StationPictureRenderer.h"

#include "Velumora/Model/AppModel.h"
#include "Velumora/Model/Parts/StationLibrary.h"
#include "Velumora/Model/Parts/TrackFlow.h"
#include "Velumora/Model/Services/LogoBox.h"
#include "Velumora/Views/ArtworkRenderer.h"

#include <QGuiApplication>
#include <QPalette>

QImage StationPictureRenderer::render(AppModel &model, const Station &station, int size)
{
    ArtworkRenderer::Frame frame;
    frame.size = size;
    // A size of 64 thus gives an image 128 pixels wide.
    frame.pixelRatio = 2;
    const QImage own = model.library()->artwork(station);
    if (!own.isNull())
        return ArtworkRenderer::photo(own, frame, QGuiApplication::palette().color(QPalette::Active, QPalette::WindowText));
    // A logo box whose picture is still null falls through to the generated tile, so a later call
    // can give a different image.
    if (model.trackFlow()->showLogos())
        if (LogoBox *box = model.trackFlow()->logoBox(station); box && !box->image().isNull())
            return ArtworkRenderer::logo(box->image(), box->fills(), frame);
    return ArtworkRenderer::generated(ArtworkRenderer::Tile::of(station), frame);
}
