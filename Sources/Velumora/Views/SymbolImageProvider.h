#pragma once

// "image://symbol/<name>?color=<hex>": a symbol of the table in one colour, at the size the view
// asks for. SymbolIcon is its one user; the colour is "rrggbb" or "aarrggbb" without the hash.

#include <QQuickImageProvider>

class SymbolImageProvider : public QQuickImageProvider {
public:
    static constexpr char providerName[] = "symbol";
    static constexpr int defaultPixels = 16;

    SymbolImageProvider();

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;
};
