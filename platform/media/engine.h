#pragma once
// The one owner of the mpv handle. mpv runs its own threads; its wakeup and
// render callbacks only post a queued call, so everything it reports reaches
// the UI thread through the event loop, and no call here waits on the network.
#include <QImage>
#include <QObject>
#include <QString>
#include <atomic>
#include <cstdint>
#include <optional>
#include <utility>

struct mpv_handle;
struct mpv_render_context;
struct mpv_event;

namespace media {

class Engine : public QObject {
    Q_OBJECT
public:
    struct State {
        bool paused = false;
        bool pausedForCache = false;
        bool coreIdle = true;
        int bufferPercent = 0;
        bool mute = false;
        int volume = 100;
        bool operator==(const State &) const = default;
        // Waiting for data rather than paused by the user.
        bool buffering() const { return pausedForCache || (coreIdle && !paused); }
    };

    Engine(int volume, bool mute, QObject *parent = nullptr);
    ~Engine() override;

    // Starts mpv if it has not been yet; false when it cannot be.
    bool ensure();

    // Replaces whatever plays with this address (already checked by the caller).
    void load(const QString &url);
    void stop();
    void setPause(bool on);
    void setMute(bool on);
    void setVolume(int volume);
    const State &state() const { return state_; }

    // Draws the current video frame, scaled into the image's size. False when
    // there is no video.
    bool render(QImage &into);
    bool hasVideo() const { return hasVideo_; }

signals:
    void opened();                        // the current load is playing
    void ended(bool failed, QString why); // the current load ended, or never opened
    void stateChanged();                  // state() changed; once per batch of events
    void frameReady();                    // a new video frame is waiting for render()

private:
    Q_INVOKABLE void drain();
    Q_INVOKABLE void renderUpdate();
    void handle(const mpv_event &event);
    QString failure(int error) const;

    mpv_handle *h_ = nullptr;
    bool tried_ = false;
    mpv_render_context *rc_ = nullptr;
    std::atomic<bool> drainPosted_{false};
    std::atomic<bool> renderPosted_{false};

    uint64_t loadSerial_ = 0;  // reply id of the newest load command
    int64_t currentId_ = -1;   // its playlist entry, once mpv has replied
    int64_t startedId_ = -1;   // entry of the newest start-file event
    bool startedLoaded_ = false;
    int64_t endedId_ = -1;
    bool endedFailed_ = false;
    int endedError_ = 0;
    bool announced_ = false;   // opened() sent for currentId_
    QString lastLog_;          // the newest reason the network layers gave
    std::optional<std::pair<bool, int>> pendingEnd_; // failed, mpv error

    State state_;
    bool hasVideo_ = false;
    bool stateDirty_ = false;
};

} // namespace media
