/*
 * Draws widgets with the objects of a loaded skin by standing in front of them as an event filter.
 * A record per widget holds the object given to it, the current values of the object's layers and
 * its animation channels; applying an object resets all of these, and the filter finds the record
 * again when an event arrives. Starting an animation claims one channel, and a single shared timer
 * then steps the running channels. A step writes new layer values and asks for repaints of the
 * areas they touch, which return through the filter as paint events and are drawn from those same
 * values. A window has two surfaces, the form and its client, served by one record.
 */
#include "engine.h"
#include "paint.h"
#include "reader.h"
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QWindow>
#include <cmath>
#include <cstring>
#include <iterator>

namespace skin {

// Each animation that starts, as "start WINDOW NAME"; off unless enabled.
Q_LOGGING_CATEGORY(lcAnimation, "tolmek.skin.animation", QtWarningMsg)

namespace {

// An empty result is a kind of its own: applyAll() gives such a widget a record without an object,
// and applyByName() refuses it.
std::optional<Type> kindOf(const QWidget *w) {
    if (qobject_cast<const forms::Form *>(w))
        return Type::Window;
    if (qobject_cast<const forms::CommandButton *>(w))
        return Type::Button;
    if (qobject_cast<const forms::Frame *>(w))
        return Type::Frame;
    if (qobject_cast<const forms::PictureBox *>(w))
        return Type::PictureBox;
    return std::nullopt;
}

const char *typeText(std::optional<Type> t) {
    if (!t)
        return "a control the skin does not draw";
    switch (*t) {
    case Type::Window: return "a window";
    case Type::Button: return "a button";
    case Type::Frame: return "a frame";
    case Type::PictureBox: return "a picture box";
    }
    return "";
}

// The client has no skin object of its own while its form is covered; the form's record paints it
// and takes its mouse presses.
bool isFormClient(const QWidget *w) {
    const auto *form = qobject_cast<const forms::Form *>(w->parentWidget());
    return form && form->client() == w;
}

// Takes progress from 0 to 1 and keeps both ends fixed, so a track ends on its target whatever the
// easing. Halfway, at p = 0.5, In gives 0.25, Out 0.75 and InOut 0.5.
float ease(Easing e, float p) {
    switch (e) {
    case Easing::In: return p * p;
    case Easing::Out: return 1.f - (1.f - p) * (1.f - p);
    case Easing::InOut: return p * p * (3.f - 2.f * p);
    case Easing::Linear: break;
    }
    return p;
}

// A state without a paint of its own looks like the normal one. The result refers to one of the
// arguments, so both must outlive its use.
const Paint &orNormal(const Paint &state, const Paint &normal) { return state.isNull() ? normal : state; }

} // namespace

Engine::Engine(Skin &owner, const SkinSettings &settings) : owner_(owner), settings_(settings) {
    // The timer only sets how often values are worked out, about 66 times a second. Positions come
    // from clock_, so a late tick makes an animation skip ahead instead of slowing down.
    timer_.setInterval(15);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
    clock_.start();
}

Engine::~Engine() = default;

// Nothing is repainted here. Records share ownership of their skin, which keeps their plain object
// pointers valid after skin_ is replaced.
void Engine::load(const QString &file) {
    // Windows already skinned keep the objects of the skin they were given.
    skin_ = readSkinFile(file);
}

// Records are held by pointer, so the reference returned here and the pointers in clients_ survive
// growth of the map. The kind is worked out once, when the record is made.
Engine::Record &Engine::cover(QWidget *w) {
    auto &slot = records_[w];
    if (!slot) {
        slot = std::make_unique<Record>();
        slot->widget = w;
        slot->kind = kindOf(w);
        // The signal comes from the QObject destructor, when the widget part of w is already gone.
        // The handler therefore uses w as a key and never as a widget.
        connect(w, &QObject::destroyed, this, [this, w] {
            const auto it = records_.find(w);
            if (it == records_.end())
                return;
            // This entry points into the record, so it has to go before the record does.
            if (it->second->client)
                clients_.erase(it->second->client);
            forgetUnchanged(); // another window may come to this address
            records_.erase(it);
        });
    }
    return *slot;
}

// Gives top and all its descendants the skin's default object for their kind; a kind without one
// has its earlier object taken away. A parent is handled before its children, so a form has its
// record by the time its client turns up and is passed over.
void Engine::applyAll(QWidget *top) {
    if (!skin_ || !top)
        return;
    const auto give = [this](QWidget *w) {
        Record &r = cover(w);
        apply(r, r.kind ? skin_->kinds[size_t(*r.kind)] : nullptr);
    };
    give(top);
    for (QWidget *w : top->findChildren<QWidget *>())
        if (!isFormClient(w) || !records_.count(w->parentWidget()))
            give(w);
}

// Touches this one widget and not its children. A name the skin does not have, or no skin at all,
// leaves the widget as it is, while a missing window or an object of the wrong type raises an
// error.
void Engine::applyByName(QWidget *window, const QString &name) {
    if (!window)
        forms::raise(forms::err::InvalidProperty, QStringLiteral("ApplySkinByName: no window was given"));
    const Object *object = skin_ ? skin_->find(name) : nullptr;
    if (!object)
        return;
    // An empty kind differs from any type, so it is refused too. The painting code casts the
    // widget by its kind, which relies on object and widget agreeing here.
    const std::optional<Type> kind = kindOf(window);
    if (kind != object->type)
        forms::raise(forms::err::InvalidProperty,
                     QStringLiteral("ApplySkinByName: skin object '%1' is for %2 and cannot skin %3")
                         .arg(object->name, QLatin1String(typeText(object->type)), QLatin1String(typeText(kind))));
    apply(cover(window), object);
}

// Puts the record in the object's starting state, or strips it when object is null. Animations
// under way are dropped where they are, and a press or drag of the frame is forgotten, because
// those flags may refer to a close box the new object lacks.
void Engine::apply(Record &r, const Object *object) {
    forgetUnchanged();
    QWidget *w = r.widget;
    r.skin = object ? skin_ : nullptr;
    r.object = object;
    r.values.clear();
    // begin() indexes this list by an animation's channel number, so its length must come from the
    // same object as the animations.
    r.channels.assign(object ? size_t(object->channels) : 0, Channel{});
    r.running = 0;
    r.closeHover = r.closePressed = r.dragging = false;
    if (object)
        for (const Layer &l : object->layers)
            r.values.push_back(l.initial);

    switch (r.kind.value_or(Type::PictureBox)) { // a kind the skin leaves alone changes nothing
    case Type::Window: {
        auto *form = static_cast<forms::Form *>(w);
        // Done once for each window and kept even when the object is taken away; the filter then
        // lets the client's events pass because the record has no object.
        if (!r.client) {
            r.client = form->client();
            clients_[r.client] = &r;
            r.client->installEventFilter(this);
        }
        // Qt fills a widget's background before it sends the paint event. The fill is turned off
        // where the skin paints and comes back when the skin stops doing so.
        const bool paintsClient = object && settings_.skinClientArea && !object->client.isNull();
        r.client->setAutoFillBackground(!paintsClient);
        if (object && object->frame)
            form->setFrameMargins(object->frame->margins);
        else if (!form->frameMargins().isNull())
            form->setFrameMargins(QMargins());
        // Without tracking, moves arrive only while a button is held, and the close box would not
        // react to the pointer passing over it.
        form->setMouseTracking(object && object->frame && object->frame->close);
        // A hidden window gets its resize at the show, which shapes it then.
        if (!w->testAttribute(Qt::WA_PendingResizeEvent))
            updateMask(r);
        r.client->update();
        break;
    }
    case Type::Frame:
        w->setAutoFillBackground(!(object && !object->background.isNull()));
        break;
    case Type::Button:
    case Type::PictureBox:
        break;
    }
    if (object && r.kind)
        w->installEventFilter(this); // once: a filter installed again only moves to the front
    w->update();
}

// Empty both for a widget without a record and for one without an object.
QString Engine::objectName(const QWidget *window) const {
    const auto it = records_.find(window);
    return it != records_.end() && it->second->object ? it->second->object->name : QString();
}

// ---- animations ----

void Engine::start(QWidget *window, const QString &name) {
    // Repeated requests that change nothing are answered from memory before any lookup. Otherwise
    // an uncovered window raises an error, a known animation that is not current begins, and the
    // rest is remembered as having no effect.
    if (unchangedAgain(window, name))
        return;
    const auto it = records_.find(window);
    if (it == records_.end())
        forms::raise(forms::err::AutomationError,
                     QStringLiteral("StartAnimation: the window is not covered by the skin"));
    Record &r = *it->second;
    if (r.object && !isCurrent(r, name)) {
        const auto a = r.object->animationIndex.constFind(name);
        if (a != r.object->animationIndex.constEnd()) {
            begin(r, r.object->animations[size_t(*a)]);
            return;
        }
    }
    rememberUnchanged(window, name);
}

// A channel keeps its animation after the end, so a finished one still counts as current. Asking
// for it again does nothing until another animation takes the channel or an object is applied.
bool Engine::isCurrent(const Record &r, const QString &name) {
    for (const Channel &c : r.channels)
        if (c.current && c.current->name == name)
            return true;
    return false;
}

namespace {
bool spells(const char16_t *chars, int size, const QString &name) {
    if (size != name.size())
        return false;
    const QChar *c = name.constData();
    for (int i = 0; i < size; ++i)
        if (chars[i] != c[i].unicode())
            return false;
    return true;
}
} // namespace

// Guesses that calls come in the same order each round and tries the entry after the last hit
// first. With A, B, C stored and the cursor at 3, a call for A is found by the search and sets the
// cursor to 1; B and C then match at once.
bool Engine::unchangedAgain(const QWidget *window, const QString &name) {
    const auto same = [&](const Unchanged &u) {
        return u.window == window && spells(names_[u.name].chars, names_[u.name].size, name);
    };
    if (nextUnchanged_ < unchanged_.size() && same(unchanged_[nextUnchanged_])) {
        ++nextUnchanged_;
        return true;
    }
    for (size_t i = 0; i < unchanged_.size(); ++i) {
        if (same(unchanged_[i])) {
            nextUnchanged_ = i + 1;
            return true;
        }
    }
    return false;
}

// Inserts at the cursor to keep the order of the calls. With A, B stored and A just matched, a new
// X makes A, X, B and leaves the cursor on B.
void Engine::rememberUnchanged(const QWidget *window, const QString &name) {
    if (name.size() > qsizetype(std::size(Name{}.chars)))
        return; // longer than any the program uses
    if (unchanged_.size() >= 256) // a caller that does not repeat itself
        forgetUnchanged();
    // Windows asking for the same name share one copy of it. Entries refer to it by index, which
    // stays right because names are only added until both lists are cleared together.
    size_t k = 0;
    while (k < names_.size() && !spells(names_[k].chars, names_[k].size, name))
        ++k;
    if (k == names_.size()) {
        Name n{int(name.size()), {}};
        std::memcpy(n.chars, name.constData(), sizeof(char16_t) * size_t(n.size));
        names_.push_back(n);
    }
    unchanged_.insert(unchanged_.begin() + std::ptrdiff_t(nextUnchanged_), Unchanged{window, k});
    ++nextUnchanged_;
}

// Has to run whenever a request that did nothing might now do something: when an animation begins,
// an object is applied or a widget dies.
void Engine::forgetUnchanged() {
    unchanged_.clear();
    names_.clear();
    nextUnchanged_ = 0;
}

// Takes over the animation's channel, whatever was running there. Layer values stay where the old
// animation left them.
void Engine::begin(Record &r, const Animation &a) {
    forgetUnchanged();
    qCDebug(lcAnimation).noquote() << "start" << r.widget->objectName() << a.name;
    Channel &c = r.channels[size_t(a.channel)];
    // The count is of running channels, so replacing an animation that is still running must not
    // raise it.
    if (!c.running)
        ++r.running;
    c.current = &a;
    c.running = true;
    c.start = clock_.elapsed();
    c.from.resize(a.tracks.size());
    for (size_t i = 0; i < a.tracks.size(); ++i) {
        const Track &t = a.tracks[i];
        // A track without a start value begins at the layer's present one. If an earlier animation
        // was cut off at 0.4, this one continues from 0.4 without a jump.
        c.from[i] = t.from.value_or(r.values[size_t(t.layer)][t.prop]);
    }
    // Shows the starting values without waiting for a tick. An animation of length 0 also ends
    // here, which is why r.running is tested again below.
    step(r, c, 0);
    // For a hidden window the timer waits for the show event. The clock runs on meanwhile, so the
    // animation appears at the point it would have reached by then.
    if (r.running && r.widget->isVisible() && !timer_.isActive())
        timer_.start();
}

// The values depend on elapsed, the milliseconds since begin(), and on the stored start values,
// not on how many steps came before.
void Engine::step(Record &r, Channel &c, qint64 elapsed) {
    const Animation &a = *c.current;
    const Object &o = *r.object;
    // Each changed layer repaints where it was and where it is now.
    QRect dirty[limits::Layers];
    for (size_t i = 0; i < a.tracks.size(); ++i) {
        const Track &t = a.tracks[i];
        const float from = c.from[i];
        // With delay 100 and duration 200, elapsed 50 gives 0, 200 gives 0.5 and 400 gives 1. A
        // track without duration jumps to its end once the delay is over, which also avoids
        // dividing by zero.
        const float p = t.duration > 0 ? std::clamp(float(elapsed - t.delay) / float(t.duration), 0.f, 1.f)
                                       : (elapsed >= t.delay ? 1.f : 0.f);
        float v;
        if (t.prop == FrameNo) {
            // Frames are whole numbers and both ends count, so each gets an equal share of the
            // eased progress. From 2 to 5, n is 4: p = 0.5 with linear easing gives k = 2 and
            // frame 4, and p = 1 would give k = 4 but is held at 3, frame 5.
            const int n = int(std::abs(t.to - from)) + 1;
            const int k = std::min(n - 1, int(std::floor(ease(t.easing, p) * float(n))));
            v = from + (t.to >= from ? float(k) : -float(k));
        } else {
            v = from + (t.to - from) * ease(t.easing, p);
        }
        Values &values = r.values[size_t(t.layer)];
        // Exact comparison is enough: while a track waits or has ended, p is clamped and yields
        // the very same number, so nothing is repainted.
        if (values[t.prop] == v)
            continue;
        const Layer &layer = o.layers[size_t(t.layer)];
        QWidget *s = surface(r, layer);
        // Tracks of one layer add to the same rectangle. The old area must be taken before the
        // value is written, or traces of the former position would stay. The array has
        // limits::Layers places, so layer numbers must stay below that.
        QRect &d = dirty[t.layer];
        d |= layerRect(layer, values, s->size());
        values[t.prop] = v;
        d |= layerRect(layer, values, s->size());
    }
    for (size_t i = 0; i < o.layers.size(); ++i)
        if (!dirty[i].isNull())
            surface(r, o.layers[i])->update(dirty[i]);
    // Testing running keeps a channel from being counted out twice.
    if (elapsed >= a.length && c.running) {
        c.running = false;
        --r.running;
    }
}

// One reading of the clock serves all records, so windows animated together stay in step. Hidden
// ones are passed over and do not keep the timer going.
void Engine::tick() {
    const qint64 now = clock_.elapsed();
    bool more = false;
    for (auto &[key, r] : records_) {
        if (!r->running || !r->widget->isVisible())
            continue;
        for (Channel &c : r->channels)
            if (c.running)
                step(*r, c, now - c.start);
        more = more || r->running > 0;
    }
    if (!more)
        timer_.stop(); // restarted by the next start, or when a window with a running animation shows
}

// Only windows have r.client set; for other kinds the answer is the widget itself, whatever the
// layer says.
QWidget *Engine::surface(const Record &r, const Layer &layer) const {
    return r.client && layer.onClient ? r.client : r.widget;
}

// ---- drawing ----

// The opaque part of an image as a region: runs of pixels with alpha of at
// least half, row by row, equal rows merged into one band. Much cheaper than
// a region made through a bitmap, and the same shape.
static QRegion opaqueRegion(const QImage &image) {
    std::vector<QRect> rects;
    // band holds the runs shared by the rows from bandTop down to the row before y, and runs those
    // of the row being read.
    std::vector<std::pair<int, int>> band, runs; // [left, right) of each run
    int bandTop = 0;
    // Runs exclude their right end, but a QRect made from two corners includes both, hence the
    // minus ones. The run [2, 5) from row 0, flushed at 3, becomes the corners (2, 0) and (4, 2).
    auto flush = [&](int bottom) {
        for (auto [l, r] : band)
            rects.emplace_back(QPoint(l, bandTop), QPoint(r - 1, bottom - 1));
    };
    const size_t lineBytes = size_t(image.width()) * sizeof(QRgb);
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        // A row of the same pixels as the one above has its runs: most rows
        // of a frame repeat the one above.
        if (y > 0 && std::memcmp(line, image.constScanLine(y - 1), lineBytes) == 0)
            continue;
        runs.clear();
        // Each pass skips a transparent stretch and then takes an opaque one. Alphas 0, 255, 255,
        // 0, 200 give the runs [1, 3) and [4, 5).
        for (int x = 0; x < image.width();) {
            while (x < image.width() && qAlpha(line[x]) < 128)
                ++x;
            const int left = x;
            while (x < image.width() && qAlpha(line[x]) >= 128)
                ++x;
            if (x > left)
                runs.emplace_back(left, x);
        }
        if (runs != band) {
            flush(y);
            band.swap(runs);
            bandTop = y;
        }
    }
    // The last band has no differing row after it to trigger its output.
    flush(image.height());
    QRegion region;
    // setRects() does not sort or merge. It needs rectangles from top to bottom and left to right,
    // equal heights within a band and no touching neighbours, which is how the loop produces them.
    region.setRects(rects.data(), int(rects.size()));
    return region;
}

// The mask is made for the present size, so it must be rebuilt on each resize. It follows the
// frame's paint and the client area alone; layers do not widen it.
void Engine::updateMask(Record &r) {
    QWidget *w = r.widget;
    const WindowFrame *frame = r.object && r.object->frame ? &*r.object->frame : nullptr;
    if (!frame || !frame->mask) {
        // Only a mask set here is cleared, so one the window got elsewhere survives.
        if (r.masked)
            w->clearMask();
        r.masked = false;
        return;
    }
    QImage shape(w->size(), QImage::Format_ARGB32_Premultiplied);
    shape.fill(Qt::transparent);
    {
        // The client area is opaque whatever the frame paints there: the
        // opaque fill over it leaves nothing of the frame's alpha.
        QPainter p(&shape);
        drawPaint(p, frame->paint, shape.rect());
        p.fillRect(r.client->geometry(), Qt::black);
    }
    w->setMask(opaqueRegion(shape));
    r.masked = true;
}

// Needs an object whose frame has a close box. The normal image gives the size in all states, so
// the area that reacts does not shift when the look changes.
QRect Engine::closeRect(const Record &r) const {
    const CloseBox &c = *r.object->frame->close;
    return c.place.resolve(r.widget->size(), c.normal.image.size());
}

void Engine::paintWindowFrame(const Record &r) {
    QWidget *w = r.widget;
    QPainter p(w);
    const WindowFrame &f = *r.object->frame;
    drawPaint(p, f.paint, w->rect());
    if (f.icon && !w->windowIcon().isNull()) {
        const QRect ir = f.icon->resolve(w->size(), {16, 16});
        p.drawPixmap(ir, w->windowIcon().pixmap(ir.size()));
    }
    if (f.caption) {
        const QRect cr = f.caption->place.resolve(w->size(), {});
        // The font has to be set before the title is shortened below, because the painter's
        // metrics decide where the ellipsis falls.
        p.setFont(f.caption->font.resolve(w->font()));
        p.setPen(f.caption->color);
        p.drawText(cr, int(f.caption->align) | Qt::TextSingleLine,
                   p.fontMetrics().elidedText(w->windowTitle(), Qt::ElideRight, cr.width()));
    }
    if (f.close) {
        const CloseBox &c = *f.close;
        // The pressed look needs the pointer over the box as well: dragging off with the button
        // held shows the normal look, and coming back shows the pressed one again.
        const Paint &state = r.closePressed && r.closeHover ? orNormal(c.pressed, c.normal)
                             : r.closeHover                ? orNormal(c.hover, c.normal)
                                                           : c.normal;
        drawPaint(p, state, closeRect(r));
    }
    drawLayers(p, *r.object, r.values, false, w->size());
}

void Engine::paintClient(const Record &r) {
    if (!settings_.skinClientArea)
        return;
    QPainter p(r.client);
    drawPaint(p, r.object->client, r.client->rect());
    drawLayers(p, *r.object, r.values, true, r.client->size());
}

void Engine::paintButton(const Record &r) {
    auto *b = static_cast<QPushButton *>(r.widget);
    const Object &o = *r.object;
    QPainter p(b);
    // The first match wins: disabled before pressed before hover. Hover is read at paint time, so
    // the filter asks for a repaint when the pointer enters or leaves.
    const Paint &state = !b->isEnabled() ? orNormal(o.disabled, o.normal)
                         : b->isDown()   ? orNormal(o.pressed, o.normal)
                         : b->underMouse() ? orNormal(o.hover, o.normal)
                                           : o.normal;
    drawPaint(p, state, b->rect());
    if (!b->text().isEmpty()) {
        p.setFont(o.font.resolve(b->font()));
        p.setPen(o.textColor);
        p.drawText(b->rect(), Qt::AlignCenter | Qt::TextShowMnemonic, b->text());
    }
    drawLayers(p, o, r.values, true, b->size());
}

void Engine::paintFrame(const Record &r) {
    QPainter p(r.widget);
    drawPaint(p, r.object->background, r.widget->rect());
    drawLayers(p, *r.object, r.values, true, r.widget->size());
}

// ---- events ----

bool Engine::eventFilter(QObject *watched, QEvent *event) {
    // A filter sees all of a widget's events, so the ones of no interest leave before the map
    // lookups. Returning true below withholds the event from the widget.
    switch (event->type()) {
    case QEvent::Paint:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::Show:
    case QEvent::Resize:
    case QEvent::WindowTitleChange:
        break;
    default:
        return false;
    }
    Record *r = nullptr;
    bool onClient = false;
    if (const auto it = records_.find(watched); it != records_.end()) {
        r = it->second.get();
    } else if (const auto ct = clients_.find(watched); ct != clients_.end()) {
        r = ct->second;
        onClient = true;
    }
    if (!r || !r->object)
        return false;
    // Always set here, since a record is given an object only when its kind is known.
    const Type kind = *r->kind;
    QWidget *w = static_cast<QWidget *>(watched);

    switch (event->type()) {
    case QEvent::Paint:
        switch (kind) {
        case Type::Window:
            if (onClient) {
                // Returning false leaves the painting to the widget itself.
                if (!settings_.skinClientArea || r->object->client.isNull())
                    return false;
                paintClient(*r);
            } else if (r->object->frame) {
                paintWindowFrame(*r);
            } else {
                return false;
            }
            return true;
        case Type::Button:
            paintButton(*r);
            return true;
        case Type::Frame:
            paintFrame(*r);
            return true;
        case Type::PictureBox:
            return false;
        }
        return false;
    case QEvent::MouseButtonPress:
    // Qt sends a double click in place of the second press, so both are reported as presses.
    case QEvent::MouseButtonDblClick: {
        QPointer<QWidget> alive(w);
        mousePress(*r, w, static_cast<QMouseEvent *>(event));
        // A MouseDown handler may delete the widget, and its record goes with it. From then on r
        // must not be touched, and the event must not travel on to the dead widget.
        if (!alive)
            return true;
        // The handler of MouseDown may have given this window another object.
        if (kind == Type::Window && !onClient && r->object)
            frameMouse(*r, event);
        return false;
    }
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
        if (kind == Type::Window && !onClient)
            frameMouse(*r, event);
        return false;
    case QEvent::Enter:
    case QEvent::Leave:
        if (kind == Type::Button)
            w->update();
        else if (kind == Type::Window && !onClient && event->type() == QEvent::Leave && r->closeHover) {
            r->closeHover = false;
            w->update(closeRect(*r));
        }
        return false;
    // Picks up animations that were begun or left running while the window was hidden.
    case QEvent::Show:
        if (r->running && !timer_.isActive())
            timer_.start();
        return false;
    case QEvent::Resize:
        if (kind == Type::Window && !onClient)
            updateMask(*r);
        return false;
    case QEvent::WindowTitleChange:
        if (kind == Type::Window && !onClient && r->object->frame)
            w->update();
        return false;
    default:
        return false;
    }
}

// Reports left and right presses to the program, in the coordinates of the skinned widget.
void Engine::mousePress(Record &r, QWidget *watched, QMouseEvent *e) {
    SkinMouse button;
    if (e->button() == Qt::LeftButton)
        button = SkinMouse::Left;
    else if (e->button() == Qt::RightButton)
        button = SkinMouse::Right;
    else
        return;
    const QPoint pos = e->position().toPoint();
    // A press that a skinned child did not take travels on to its parents;
    // the child has reported it already.
    for (QWidget *c = watched->childAt(pos); c && c != watched; c = c->parentWidget()) {
        const auto it = records_.find(c);
        if ((it != records_.end() && it->second->object) || clients_.count(c))
            return;
    }
    // A press on the client is shifted into the window's coordinates: with the client at (4, 24),
    // a press at (10, 10) is reported as (14, 34).
    const QPoint at = watched == r.widget ? pos : watched->mapTo(r.widget, pos);
    const std::shared_ptr<const SkinData> keep = r.skin; // the source outlives a change of skin in a handler
    emit owner_.MouseDown(const_cast<Object *>(r.object), button, at.x(), at.y());
}

// Handles the close box and moving by the title strip. The box closes on release, not on press, so
// a press can still be abandoned by moving away. Positions are relative to the form, so events of
// the client must not come here.
void Engine::frameMouse(Record &r, QEvent *event) {
    if (!r.object->frame)
        return;
    auto *form = static_cast<forms::Form *>(r.widget);
    const auto *e = static_cast<QMouseEvent *>(event);
    const QPoint pos = e->position().toPoint();
    const WindowFrame &f = *r.object->frame;
    const bool inClose = f.close && closeRect(r).contains(pos);
    const auto repaintClose = [&] {
        if (f.close)
            form->update(closeRect(r));
    };
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (e->button() != Qt::LeftButton)
            return;
        if (inClose) {
            // Both flags are needed for the pressed look, and the press may arrive without a move
            // before it.
            r.closePressed = r.closeHover = true;
            repaintClose();
        } else if (pos.y() < f.margins.top()) {
            QWindow *handle = form->windowHandle();
            // Without a window manager to move it, the window follows the mouse itself.
            if (!handle || !handle->startSystemMove()) {
                // The offset keeps the grabbed point under the pointer. Pressed at (500, 300) with
                // the form at (400, 280) it is (100, 20); with the pointer at (520, 310) the form
                // moves to (420, 290).
                r.dragging = true;
                r.dragOffset = e->globalPosition().toPoint() - form->pos();
            }
        }
        return;
    case QEvent::MouseMove:
        // The held button is checked as well, so a release that never arrived does not leave the
        // window stuck to the pointer.
        if (r.dragging && (e->buttons() & Qt::LeftButton))
            form->move(e->globalPosition().toPoint() - r.dragOffset);
        // Repaints only when the pointer crosses the edge of the box, not on each move.
        if (inClose != r.closeHover) {
            r.closeHover = inClose;
            repaintClose();
        }
        return;
    case QEvent::MouseButtonRelease:
        if (e->button() != Qt::LeftButton)
            return;
        r.dragging = false;
        if (r.closePressed) {
            // The press is over wherever the button comes up. State and repaint are settled before
            // close(), which runs the form's own closing code, and r is not used after it.
            r.closePressed = false;
            repaintClose();
            if (inClose)
                form->close();
        }
        return;
    default:
        return;
    }
}

} // namespace skin
