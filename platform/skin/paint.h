#pragma once
// Drawing of the skin's fills and layers.
#include "model.h"
#include <QPainter>

namespace skin {

// Fills `target` with the paint: its colour, then its image, nine-sliced or
// stretched. `source` picks a part of the image (a strip's frame).
void drawPaint(QPainter &p, const Paint &paint, const QRect &target, const QRect &source = {});

// Where a layer lies on a surface of that size, with its values applied.
QRect layerRect(const Layer &layer, const Values &values, QSize surface);

// Draws the layers that lie on this surface (window objects: client or
// frame; other objects: the widget itself) in manifest order.
void drawLayers(QPainter &p, const Object &object, const std::vector<Values> &values, bool onClient,
                QSize surface);

} // namespace skin
