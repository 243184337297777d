#pragma once
// The engine behind skin::Skin: which windows the skin covers and with which
// object, their drawing (event filters, so the controls keep their own
// behaviour), the window frame's caption, close box and dragging, mouse
// presses, and the animations on one timer.
#include "model.h"
#include <QElapsedTimer>
#include <QObject>
#include <QPoint>
#include <QTimer>
#include <memory>
#include <unordered_map>
#include <vector>

class QMouseEvent;

namespace skin {

class Engine : public QObject {
public:
    Engine(Skin &owner, const SkinSettings &settings);
    ~Engine() override;

    void load(const QString &file);
    void applyAll(QWidget *top);
    void applyByName(QWidget *window, const QString &name);
    void start(QWidget *window, const QString &name);
    QString objectName(const QWidget *window) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The animation that is current on one channel of an object; each
    // channel has its own, so independent parts of a window animate apart.
    struct Channel {
        const Animation *current = nullptr;
        qint64 start = 0;
        bool running = false;
        std::vector<float> from; // each track's start value
    };
    struct Record {
        QWidget *widget = nullptr;
        QWidget *client = nullptr; // a form's client area, drawn as part of it
        std::optional<Type> kind;  // none: a kind the skin leaves alone
        std::shared_ptr<const SkinData> skin; // keeps `object` alive
        const Object *object = nullptr;
        std::vector<Values> values; // per layer
        std::vector<Channel> channels;
        int running = 0;
        bool closeHover = false, closePressed = false, dragging = false;
        QPoint dragOffset;
        bool masked = false;
    };

    Record &cover(QWidget *w);
    void apply(Record &r, const Object *object);
    static bool isCurrent(const Record &r, const QString &name);
    void begin(Record &r, const Animation &a);
    void step(Record &r, Channel &c, qint64 elapsed);
    void tick();
    QWidget *surface(const Record &r, const Layer &layer) const;
    void updateMask(Record &r);
    QRect closeRect(const Record &r) const;

    void paintWindowFrame(const Record &r);
    void paintClient(const Record &r);
    void paintButton(const Record &r);
    void paintFrame(const Record &r);
    void mousePress(Record &r, QWidget *watched, QMouseEvent *e);
    void frameMouse(Record &r, QEvent *e);

    Skin &owner_;
    SkinSettings settings_;
    std::shared_ptr<const SkinData> skin_;
    std::unordered_map<const QObject *, std::unique_ptr<Record>> records_;
    std::unordered_map<const QObject *, Record *> clients_;
    // StartAnimation comes 34 times a tick, nearly always changing nothing,
    // with the same windows and names in the same order tick after tick.
    // Between ticks the process sleeps and its records fall out of the CPU's
    // caches, so those calls are answered from one short list in call order
    // instead: each call that changed nothing, as long as no record has
    // changed since. Names longer than the program's are left out.
    // Sixteen bytes a call, each distinct name once: the list is all that
    // these calls read of the engine.
    struct Name {
        int size;
        char16_t chars[10];
    };
    struct Unchanged {
        const QWidget *window;
        size_t name; // in names_
    };
    bool unchangedAgain(const QWidget *window, const QString &name);
    void rememberUnchanged(const QWidget *window, const QString &name);
    void forgetUnchanged();
    std::vector<Unchanged> unchanged_;
    std::vector<Name> names_;
    size_t nextUnchanged_ = 0;
    QTimer timer_;
    QElapsedTimer clock_;
};

} // namespace skin
