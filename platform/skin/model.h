#pragma once
// A loaded skin: every object of the manifest with its images decoded and
// every reference resolved, so that drawing and animating can never fail.
#include "skin.h"
#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QMargins>
#include <QRect>
#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace skin {

// A fill: a colour under an image; the image is stretched over the target,
// or nine-sliced when slices are given (the edges keep their size).
struct Paint {
    std::optional<QColor> color;
    QImage image;
    std::optional<QMargins> slices;
    bool isNull() const { return !color && image.isNull(); }
};

// Where a rectangle lies on its surface, by edges: left and top from the
// surface's left and top, right and bottom from its right and bottom.
// A missing size is the image's own.
struct Place {
    std::optional<int> left, top, right, bottom, width, height;
    QRect resolve(QSize surface, QSize natural) const;
};

struct Font {
    QString family; // empty: the widget's own
    int pixelSize = 0; // 0: the widget's own
    bool bold = false;
    QFont resolve(const QFont &base) const;
};

// The animated values of a layer, indexed by Prop.
enum Prop { Opacity, Dx, Dy, Reveal, FrameNo, PropCount };
using Values = std::array<float, PropCount>;

struct Layer {
    QString name;
    bool onClient = true; // window objects: the client area, else the frame
    Paint paint;
    int frames = 1; // a strip of equal frames side by side
    Place place;
    Values initial{1.f, 0.f, 0.f, 1.f, 0.f};
    QSize frameSize() const { return {paint.image.width() / frames, paint.image.height()}; }
};

enum class Easing { Linear, In, Out, InOut };

struct Track {
    int layer = 0;
    Prop prop = Opacity;
    std::optional<float> from; // none: from the value the layer has when the animation starts
    float to = 0;
    int delay = 0, duration = 0;
    Easing easing = Easing::Linear;
};

struct Animation {
    QString name;
    int channel = 0;
    std::vector<Track> tracks;
    int length = 0; // milliseconds until the last track ends
};

enum class Type { Window, Button, Frame, PictureBox };
constexpr int TypeCount = 4;

struct Caption {
    Place place;
    QColor color;
    Font font;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
};

struct CloseBox {
    Place place;
    Paint normal, hover, pressed;
};

struct WindowFrame {
    QMargins margins;
    Paint paint;
    bool mask = false; // the window's shape follows the frame image's alpha
    std::optional<Caption> caption;
    std::optional<Place> icon;
    std::optional<CloseBox> close;
};

class Object final : public SkinObject {
public:
    QString GetName() const override { return name; }

    QString name;
    Type type = Type::Frame;
    // window
    std::optional<WindowFrame> frame;
    Paint client;
    // button: one paint per state; hover, pressed and disabled fall back to normal
    Paint normal, hover, pressed, disabled;
    QColor textColor = Qt::black;
    Font font;
    // frame
    Paint background;
    // any type but picture boxes
    std::vector<Layer> layers;
    std::vector<Animation> animations;
    QHash<QString, int> animationIndex;
    int channels = 0;
};

struct SkinData {
    std::vector<std::unique_ptr<Object>> objects;
    QHash<QString, const Object *> byFoldedName;
    std::array<const Object *, TypeCount> kinds{}; // the look each kind gets from ApplySkin

    const Object *find(const QString &name) const { return byFoldedName.value(name.toCaseFolded()); }
};

} // namespace skin
