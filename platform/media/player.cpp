/*
 * Lays out the video view and the control bar and keeps them in step with playback. Button and
 * slider actions go to the session or straight to the engine, and the results come back as signals
 * that set a phase or refresh the status line. The status text and play icon are worked out in
 * showStatus from the phase and the engine's state together. Frames take a separate path, from
 * frameReady to the view, which has the engine draw into its own image and then paints that.
 */
#include "player.h"
#include "engine.h"
#include "icons.h"
#include "libmpv.h"
#include "session.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSlider>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace media {

namespace {

// The picture: the newest frame mpv drew for this size, black without video.
class VideoView : public QWidget {
public:
    VideoView(QWidget *parent, Engine &engine) : QWidget(parent), engine_(engine) {
        // paintEvent covers the whole rectangle, with the frame or with black, so Qt need not
        // erase the background first.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setObjectName(QStringLiteral("video"));
    }
    // Reallocates the image only when the widget's size has changed; render() then scales into it,
    // and its result decides between picture and black.
    void newFrame() {
        if (frame_.size() != size())
            frame_ = QImage(size(), QImage::Format_RGB32);
        shown_ = engine_.render(frame_);
        update();
    }
    // Handles only the loss of video. Its arrival shows through newFrame(), once there is a frame
    // to draw.
    void videoChanged() {
        if (!engine_.hasVideo() && shown_) {
            shown_ = false;
            update();
        }
    }

protected:
    // Draws again at the new size at once, because a paused stream may send no further frame to
    // trigger it.
    void resizeEvent(QResizeEvent *) override {
        if (shown_)
            newFrame();
    }
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        if (shown_)
            p.drawImage(0, 0, frame_);
        else
            p.fillRect(rect(), Qt::black);
    }

private:
    Engine &engine_;
    QImage frame_;
    bool shown_ = false;
};

// One line of status; what does not fit is elided, the whole text stays in text().
class StatusLine : public QLabel {
public:
    explicit StatusLine(QWidget *parent) : QLabel(parent) {
        setObjectName(QStringLiteral("status"));
        setMinimumWidth(20);
        // Ignored keeps the text's length out of the layout, so a long message cannot widen the
        // control.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft,
                   fontMetrics().elidedText(text(), Qt::ElideRight, width()));
    }
};

} // namespace

// Holds the widgets, engine and session behind MediaPlayer. The widgets are children of owner or
// of the bar, so Qt deletes them with their parents, after this object is gone.
class Backend {
public:
    enum class Phase { Idle, Connecting, Open, Stopped, Finished };

    Backend(MediaPlayer &owner, const PlayerSettings &settings)
        : owner(owner), engine(settings.volume, settings.mute), session(engine) {
        auto *column = new QVBoxLayout(&owner);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        view = new VideoView(&owner, engine);
        column->addWidget(view, 1);

        // The compact control bar.
        bar = new QWidget(&owner);
        bar->setObjectName(QStringLiteral("controls"));
        bar->setAutoFillBackground(true);
        auto *row = new QHBoxLayout(bar);
        row->setContentsMargins(2, 1, 4, 1);
        row->setSpacing(2);
        const QColor ink = bar->palette().color(QPalette::ButtonText);
        // The array is indexed by the enumerator's value, so icons needs one slot for each Symbol.
        for (Symbol s : {Symbol::Play, Symbol::Pause, Symbol::Stop, Symbol::Volume, Symbol::Muted})
            icons[int(s)] = symbolIcon(s, ink);
        auto button = [&](Symbol icon, const QString &name, const QString &tip) {
            auto *b = new QToolButton(bar);
            b->setObjectName(name);
            b->setIcon(icons[int(icon)]);
            b->setToolTip(tip);
            b->setAutoRaise(true);
            b->setFocusPolicy(Qt::NoFocus);
            b->setFixedSize(22, 22);
            row->addWidget(b);
            return b;
        };
        play = button(Symbol::Play, QStringLiteral("play"), MediaPlayer::tr("Play or pause"));
        stop = button(Symbol::Stop, QStringLiteral("stop"), MediaPlayer::tr("Stop"));
        mute = button(Symbol::Volume, QStringLiteral("mute"), MediaPlayer::tr("Mute"));
        mute->setCheckable(true);
        mute->setChecked(settings.mute);
        volume = new QSlider(Qt::Horizontal, bar);
        volume->setObjectName(QStringLiteral("volume"));
        volume->setRange(0, 100);
        volume->setValue(settings.volume);
        volume->setFixedWidth(52);
        volume->setFocusPolicy(Qt::NoFocus);
        row->addWidget(volume);
        status = new StatusLine(bar);
        row->addSpacing(4);
        row->addWidget(status, 1);
        column->addWidget(bar);
        bar->setFixedHeight(24);
        bar->setVisible(settings.uiMode != QLatin1String("none"));

        QObject::connect(play, &QToolButton::clicked, &owner, [this] { playPause(); });
        QObject::connect(stop, &QToolButton::clicked, &owner, [this] {
            if (phase == Phase::Idle)
                return;
            // session.stop() emits none of the session's signals, so the phase has to be set here.
            session.stop();
            setPhase(Phase::Stopped);
        });
        // Connected after the initial values were set above, so those do not reach the engine a
        // second time; it got them in its constructor.
        QObject::connect(mute, &QToolButton::toggled, &owner, [this](bool on) { engine.setMute(on); });
        QObject::connect(volume, &QSlider::valueChanged, &owner, [this](int v) { engine.setVolume(v); });

        QObject::connect(&session, &Session::connecting, &owner, [this] { setPhase(Phase::Connecting); });
        QObject::connect(&session, &Session::playing, &owner, [this] { setPhase(Phase::Open); });
        QObject::connect(&session, &Session::finished, &owner, [this](const QString &why) {
            this->why = why;
            setPhase(Phase::Finished);
        });
        QObject::connect(&engine, &Engine::stateChanged, &owner, [this] {
            view->videoChanged();
            mute->setIcon(icons[int(engine.state().mute ? Symbol::Muted : Symbol::Volume)]);
            showStatus();
        });
        QObject::connect(&engine, &Engine::frameReady, &owner, [this] { view->newFrame(); });
    }

    void start(const QString &url) {
        // Cleared before the session starts, because finished() can arrive before session.start()
        // returns, as when the address is not a network one. Clearing it afterwards would wipe out
        // that message.
        why.clear();
        if (url.isEmpty()) {
            session.stop();
            setPhase(Phase::Idle);
            return;
        }
        session.start(url);
    }

    void playPause() {
        switch (phase) {
        case Phase::Open:
            // The toggle starts from the engine's state, which showStatus also uses for the icon,
            // so no second pause flag can drift from it.
            engine.setPause(!engine.state().paused);
            break;
        case Phase::Stopped:
        case Phase::Finished:
            // Opens the address again from the beginning, walking any playlist anew.
            start(owner.URL());
            break;
        default:
            break;
        }
    }

    void setPhase(Phase p) {
        phase = p;
        if (p != Phase::Open)
            view->videoChanged();
        showStatus();
    }

    void showStatus() {
        const Engine::State &s = engine.state();
        QString text;
        bool playingNow = false;
        switch (phase) {
        case Phase::Idle:
            break;
        case Phase::Connecting:
            text = MediaPlayer::tr("Connecting...");
            break;
        case Phase::Open:
            // The user's pause is tested first, since buffering() is also true when both paused
            // and pausedForCache are set; that case reads "Paused".
            if (s.paused)
                text = MediaPlayer::tr("Paused");
            else if (s.buffering())
                text = MediaPlayer::tr("Buffering %1 %").arg(s.bufferPercent);
            else
                text = MediaPlayer::tr("Playing");
            // Depends on the pause flag alone, so the button still offers Pause while the stream
            // is buffering.
            playingNow = !s.paused;
            break;
        case Phase::Stopped:
            text = MediaPlayer::tr("Stopped");
            break;
        case Phase::Finished:
            text = why;
            break;
        }
        // This runs after each batch of engine events, so the label is touched only when the text
        // differs.
        if (status->text() != text) {
            status->setText(text);
            status->setToolTip(text);
        }
        play->setIcon(icons[int(playingNow ? Symbol::Pause : Symbol::Play)]);
    }

    MediaPlayer &owner;
    // Must stay declared before session, which keeps a reference to it: members are built in this
    // order and destroyed in reverse.
    Engine engine;
    Session session;
    VideoView *view;
    QWidget *bar;
    QToolButton *play, *stop, *mute;
    QSlider *volume;
    QIcon icons[5];
    StatusLine *status;
    Phase phase = Phase::Idle;
    QString why;
};

MediaPlayer::MediaPlayer(QWidget *parent, const PlayerSettings &settings)
    : QWidget(parent), settings_(settings) {
    setContextMenuPolicy(Qt::NoContextMenu);
    backend_ = std::make_unique<Backend>(*this, settings_);
    // Once the window is up, the media library loads in the background.
    QTimer::singleShot(200, this, [] { preloadLibmpv(); });
}

// The engine goes first: it stops playback before the widgets it draws into.
MediaPlayer::~MediaPlayer() = default;

void MediaPlayer::setURL(const QString &url) {
    // Stored before anything starts, so URL() returns the new string even when autoStart is off.
    // An empty address goes through regardless of autoStart, because it stops playback.
    url_ = url;
    if (settings_.autoStart || url.isEmpty())
        backend_->start(url);
}

} // namespace media
