#pragma once
// The controls of the forms run time that the program's windows are made of:
// forms with a client area, command buttons, frames, picture boxes with
// persistent drawing, an image control, and control arrays indexed from 1.
#include "runtime_error.h"
#include <QFrame>
#include <QImage>
#include <QMargins>
#include <QPushButton>
#include <QWidget>
#include <optional>
#include <vector>

namespace forms {

// A window handle is the widget's identity.
using HWND = QWidget *;

// Runs one event handler of the program. A RuntimeError that leaves it is
// reported and ends the program, without unwinding through Qt's frames.
template <class F> void guarded(F &&handler);
void fail(const RuntimeError &error);

// A top-level window. Its controls live in client(); a skin may draw a frame
// of its own around the client area (setFrameMargins), which makes the window
// frameless and its outer size the client size plus the margins.
class Form : public QWidget {
    Q_OBJECT
public:
    explicit Form(QSize clientSize, QWidget *parent = nullptr);
    QWidget *client() const { return client_; }
    HWND hWnd() { return this; }

    void setFrameMargins(const QMargins &margins);
    QMargins frameMargins() const { return margins_; }
    // Outer place and size on the screen, in pixels.
    QRect outerGeometry() const;
    void moveOuterTo(QPoint topLeft);
    void centreOnScreen();

private:
    QWidget *client_;
    QSize clientSize_;
    QMargins margins_;
};

// A command button. Value() is true only while its own Click runs.
class CommandButton : public QPushButton {
    Q_OBJECT
public:
    explicit CommandButton(QWidget *parent);
    HWND hWnd() { return this; }
    bool Value() const { return value_; }
    int Index() const { return index_; }
    void setIndex(int index) { index_ = index; }

signals:
    void Click();
    void MouseMove(Qt::MouseButtons button, Qt::KeyboardModifiers shift, int x, int y);

protected:
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    bool value_ = false;
    int index_ = 0;
};

class Frame : public QFrame {
    Q_OBJECT
public:
    explicit Frame(QWidget *parent);
    HWND hWnd() { return this; }
};

// A picture box with persistent drawing: what is painted into it is kept in
// an image of the box's size and redrawn from there, and a paint that would
// leave the pixels as they are does not reach the screen again.
class PictureBox : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(QWidget *parent, QColor backColor = Qt::white);
    HWND hWnd() { return this; }
    int Index() const { return index_; }
    void setIndex(int index) { index_ = index; }

    // The stored picture, shown from the top-left corner and clipped by the box.
    void setPicture(const QImage &picture);
    // The picture as a value: its handle; 0 without a picture.
    qint64 Picture() const { return picture_.isNull() ? 0 : picture_.cacheKey(); }

    // Copies the rectangle (x2, y2, width2, height2) of the picture onto the
    // rectangle (x1, y1, width1, height1) of the box, scaling where the two
    // sizes differ. Omitted sizes are the picture's own, omitted x2, y2 are 0.
    void PaintPicture(const QImage &picture, int x1, int y1,
                      std::optional<int> width1 = {}, std::optional<int> height1 = {},
                      std::optional<int> x2 = {}, std::optional<int> y2 = {},
                      std::optional<int> width2 = {}, std::optional<int> height2 = {});
    // What the box holds, as drawn.
    const QImage &image() const { return image_; }

signals:
    void Click();
    void MouseMove(Qt::MouseButtons button, Qt::KeyboardModifiers shift, int x, int y);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    struct Paint {
        qint64 source;
        int v[8];
        bool operator==(const Paint &) const = default;
    };
    QImage image_;
    QImage picture_;
    QColor backColor_;
    std::optional<Paint> lastCovering_; // the last paint, if it covered the whole box
    bool pressed_ = false;
    int index_ = 0;
};

// An image control: holds a picture; shows nothing while hidden.
class ImageControl : public QWidget {
    Q_OBJECT
public:
    ImageControl(QWidget *parent, const QImage &picture);
    const QImage &Picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage picture_;
};

// A control array: elements 1..N.
template <class T> class ControlArray {
public:
    void add(T *control) {
        items_.push_back(control);
        control->setIndex(static_cast<int>(items_.size()));
    }
    T *operator()(int index) const {
        if (index < 1 || index > static_cast<int>(items_.size()))
            raise(err::ControlArrayElement,
                  QStringLiteral("Control array element '%1' doesn't exist").arg(index));
        return items_[static_cast<size_t>(index - 1)];
    }
    int count() const { return static_cast<int>(items_.size()); }

private:
    std::vector<T *> items_;
};

template <class F> void guarded(F &&handler) {
    try {
        handler();
    } catch (const RuntimeError &error) {
        fail(error);
    }
}

} // namespace forms
