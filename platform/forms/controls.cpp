/*
 * Turns Qt's mouse and paint events into the Click and MouseMove signals and the persistent
 * drawing that the program's windows rely on. The picture box draws off screen first: setPicture
 * and PaintPicture change its image and ask for an update, and paintEvent later copies the exposed
 * part to the screen. The form remembers its client size apart from the window's size, so the
 * outer size can be worked out afresh whenever the margins change.
 */
#include "controls.h"
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

namespace forms {

// ---- Form ----

Form::Form(QSize clientSize, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      client_(new QWidget(this)), clientSize_(clientSize) {
    client_->setGeometry(QRect(QPoint(0, 0), clientSize));
    client_->setAutoFillBackground(true);
    QPalette pal = client_->palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::WindowText, Qt::black);
    client_->setPalette(pal);
    setFixedSize(clientSize);
}

void Form::setFrameMargins(const QMargins &margins) {
    margins_ = margins;
    const bool framed = !margins.isNull();
    // Qt drops the frameless hint while a customised caption asks for a close
    // button, so the caption hints go: the skin draws the caption.
    if (framed && !windowFlags().testFlag(Qt::FramelessWindowHint)) {
        const bool shown = isVisible(); // new flags hide the window
        setWindowFlags(windowType() | Qt::FramelessWindowHint | Qt::MSWindowsFixedSizeDialogHint);
        if (shown)
            show();
    }
    // A client area of 300 x 200 with margins 4, 20, 4, 4 (left, top, right, bottom) gives a
    // window of 308 x 224, with the client at (4, 20).
    setFixedSize(clientSize_.grownBy(margins));
    client_->move(margins.left(), margins.top());
}

QRect Form::outerGeometry() const {
    // Without a frame of the skin's, the window manager's frame is the outer one.
    return windowFlags().testFlag(Qt::FramelessWindowHint) ? geometry() : frameGeometry();
}

void Form::moveOuterTo(QPoint topLeft) {
    move(topLeft); // QWidget::move places the outer frame of a top-level window
}

void Form::centreOnScreen() {
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // This is the whole screen, including any part that panels or a task bar occupy.
    const QRect area = screen->geometry();
    QRect outer = outerGeometry();
    if (!isVisible()) // a window manager's frame is unknown before the first show
        outer = QRect(pos(), size());
    // Half of the spare room goes on each side: on a screen 1920 wide, an 800 wide window starts
    // 560 from the screen's left edge.
    moveOuterTo(area.topLeft() + QPoint((area.width() - outer.width()) / 2,
                                        (area.height() - outer.height()) / 2));
}

// ---- CommandButton ----

CommandButton::CommandButton(QWidget *parent) : QPushButton(parent) {
    // Without tracking, Qt sends moves only while a button is held, and MouseMove would miss plain
    // hovering.
    setMouseTracking(true);
    // The Tab key can reach the button, but a click does not take the focus from another control.
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QPushButton::clicked, this, [this] {
        value_ = true;
        // The destructor clears the flag however the handlers of Click end, by return or by
        // exception.
        struct Reset {
            bool &v;
            ~Reset() { v = false; }
        } reset{value_};
        emit Click();
    });
}

void CommandButton::mouseMoveEvent(QMouseEvent *event) {
    QPushButton::mouseMoveEvent(event);
    const QPoint p = event->position().toPoint();
    emit MouseMove(event->buttons(), event->modifiers(), p.x(), p.y());
}

// ---- Frame ----

Frame::Frame(QWidget *parent) : QFrame(parent) {
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(true);
    QPalette pal = palette();
    // The auto-filled background uses the Window role, so that role is given the colour of Base.
    pal.setColor(QPalette::Window, pal.color(QPalette::Base));
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);
}

// ---- PictureBox ----

PictureBox::PictureBox(QWidget *parent, QColor backColor)
    : QWidget(parent), backColor_(backColor) {
    setMouseTracking(true);
    // Qt need not erase the background first, because paintEvent overwrites the exposed area from
    // image_.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Old drawing stays at the top-left corner, a larger box shows backColor_ in the new area and a
// smaller one cuts the drawing off. The event is not read, so the paint methods can call this with
// a null pointer.
void PictureBox::resizeEvent(QResizeEvent *) {
    QImage grown(size(), QImage::Format_RGB32);
    grown.fill(backColor_);
    if (!image_.isNull()) {
        QPainter p(&grown);
        p.drawImage(0, 0, image_);
    }
    image_ = grown;
    // A paint that covered the old size may not cover the new one, so it must not be skipped next
    // time.
    lastCovering_.reset();
}

void PictureBox::setPicture(const QImage &picture) {
    picture_ = picture;
    // Qt holds back the resize event of a widget that is not shown yet, so the image may still
    // lack the box's size here.
    if (image_.size() != size())
        resizeEvent(nullptr);
    // The fill removes earlier paints; a null picture therefore leaves an empty box, and Picture()
    // returns 0.
    image_.fill(backColor_);
    QPainter p(&image_);
    p.drawImage(0, 0, picture_);
    lastCovering_.reset();
    update();
}

void PictureBox::PaintPicture(const QImage &picture, int x1, int y1, std::optional<int> width1,
                              std::optional<int> height1, std::optional<int> x2,
                              std::optional<int> y2, std::optional<int> width2,
                              std::optional<int> height2) {
    if (picture.isNull())
        forms::raise(err::InvalidProperty, QStringLiteral("Invalid picture"));
    if (image_.size() != size())
        resizeEvent(nullptr);
    // The target's size falls back to the picture's full size, not to width2 and height2.
    const int w1 = width1.value_or(picture.width()), h1 = height1.value_or(picture.height());
    const int sx = x2.value_or(0), sy = y2.value_or(0);
    const int w2 = width2.value_or(picture.width()), h2 = height2.value_or(picture.height());
    if (w1 <= 0 || h1 <= 0 || w2 <= 0 || h2 <= 0)
        forms::raise(err::InvalidProperty, QStringLiteral("Invalid procedure call or argument"));

    // The same paint over the whole box again leaves every pixel as it is.
    const Paint paint{picture.cacheKey(), {x1, y1, w1, h1, sx, sy, w2, h2}};
    if (lastCovering_ && *lastCovering_ == paint)
        return;

    // Only the part of the source inside the picture is copied; the target
    // shrinks with it in proportion.
    const QRectF source(sx, sy, w2, h2);
    // With sx = -10, w2 = 100 and a picture 50 wide, the part inside starts at 0 and is 50 wide.
    // If w1 is 200, kx is 2, so the target starts at x1 + 20 and is 100 wide.
    const QRectF inside = source.intersected(QRectF(picture.rect()));
    if (inside.isEmpty()) {
        lastCovering_.reset();
        return;
    }
    const double kx = double(w1) / w2, ky = double(h1) / h2;
    const QRectF target(x1 + (inside.left() - sx) * kx, y1 + (inside.top() - sy) * ky,
                        inside.width() * kx, inside.height() * ky);
    {
        QPainter p(&image_);
        p.drawImage(target, picture, inside);
    }
    // The rectangle is rounded outwards, so pixels that a scaled edge only partly touches are
    // refreshed too.
    const QRect dirty = target.toAlignedRect().intersected(image_.rect());
    // Only a paint that covers the box hides all that was there before; after a partial one, the
    // earlier covering paint has to run again if it is repeated.
    if (target.contains(QRectF(image_.rect())))
        lastCovering_ = paint;
    else
        lastCovering_.reset();
    update(dirty);
}

void PictureBox::paintEvent(QPaintEvent *event) {
    QPainter p(this);
    const QRect r = event->rect();
    p.drawImage(r, image_, r);
}

void PictureBox::mousePressEvent(QMouseEvent *event) {
    // Pressing another button while the left one is held clears the flag, which cancels the click.
    pressed_ = event->button() == Qt::LeftButton;
}

void PictureBox::mouseReleaseEvent(QMouseEvent *event) {
    const bool click = pressed_ && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    // The state is settled before Click is emitted, and nothing in the box is touched after the
    // handlers return.
    pressed_ = false;
    if (click)
        emit Click();
}

void PictureBox::mouseMoveEvent(QMouseEvent *event) {
    const QPoint p = event->position().toPoint();
    emit MouseMove(event->buttons(), event->modifiers(), p.x(), p.y());
}

// ---- ImageControl ----

ImageControl::ImageControl(QWidget *parent, const QImage &picture)
    : QWidget(parent), picture_(picture) {
    resize(picture.size());
}

void ImageControl::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.drawImage(0, 0, picture_);
}

} // namespace forms
