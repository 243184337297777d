#include "engine.h"
#include <QByteArray>
#include <QMetaObject>
#include "libmpv.h"
#include <cstring>
#include <malloc.h>

namespace media {

namespace {

const Libmpv *mpv = nullptr; // set once the library is loaded

void setOption(mpv_handle *h, const char *name, const char *value) {
    mpv->set_option_string(h, name, value); // an option this mpv lacks is harmless
}

// Network protocols only, also for what a stream or demuxer opens by itself
// (an HLS segment list, a redirect): never files or devices.
void restrictProtocols(mpv_handle *h, const char *option) {
    char key[] = "protocol_whitelist";
    char value[] = "http,https,tcp,tls,mmsh,mmst,rtsp,rtp,udp,crypto,httpproxy";
    mpv_node node{};
    node.format = MPV_FORMAT_STRING;
    node.u.string = value;
    char *keys[] = {key};
    mpv_node_list list{1, &node, keys};
    mpv_node map{};
    map.format = MPV_FORMAT_NODE_MAP;
    map.u.list = &list;
    mpv->set_option(h, option, MPV_FORMAT_NODE, &map);
}

bool contains(const QString &s, const char *what) { return s.contains(QLatin1String(what), Qt::CaseInsensitive); }

} // namespace

Engine::Engine(int volume, bool mute, QObject *parent) : QObject(parent) {
    state_.volume = volume;
    state_.mute = mute;
}

// mpv comes to life with the first stream, not with the window.
bool Engine::ensure() {
    if (h_ || tried_)
        return h_ != nullptr;
    tried_ = true;
    mpv = libmpv();
    if (!mpv)
        return false;
    // glibc raises its mmap threshold to the largest block freed so far and
    // then lets each arena keep twice that at its top. mpv's threads, new for
    // every stream, spread over many arenas, so resident memory grew by tens
    // of megabytes as stations were switched. Set to glibc's own starting
    // values, the thresholds no longer move.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024);
    const int volume = state_.volume;
    const bool mute = state_.mute;
    h_ = mpv->create();
    if (!h_)
        return false;
    // libmpv's own defaults already leave out the user's config, the
    // terminal, the on-screen controller and the default key bindings; say
    // so anyway, and turn off what it does load by default.
    setOption(h_, "config", "no");
    setOption(h_, "terminal", "no");
    setOption(h_, "input-default-bindings", "no");
    setOption(h_, "input-vo-keyboard", "no");
    setOption(h_, "input-terminal", "no");
    setOption(h_, "osc", "no");
    setOption(h_, "load-scripts", "no");
    setOption(h_, "load-stats-overlay", "no");
    setOption(h_, "load-osd-console", "no");
    setOption(h_, "load-auto-profiles", "no");
    setOption(h_, "ytdl", "no");
    setOption(h_, "resume-playback", "no");
    setOption(h_, "sub-auto", "no");
    setOption(h_, "audio-file-auto", "no");
    setOption(h_, "cover-art-auto", "no");
    setOption(h_, "load-unsafe-playlists", "no");
    setOption(h_, "access-references", "no");
    setOption(h_, "ordered-chapters", "no");
    // lavf alone reads our streams (ASF, MP3, Ogg); mpv's own playlist reader
    // would follow entries behind our back.
    setOption(h_, "demuxer", "lavf");
    restrictProtocols(h_, "stream-lavf-o");
    restrictProtocols(h_, "demuxer-lavf-o");
    setOption(h_, "network-timeout", "10");
    // Live streams are never sought back in.
    setOption(h_, "demuxer-max-back-bytes", "1MiB");
    setOption(h_, "demuxer-max-bytes", "16MiB");
    setOption(h_, "idle", "yes");
    setOption(h_, "keep-open", "no");
    setOption(h_, "hwdec", "no");
    setOption(h_, "vo", "libmpv");
    setOption(h_, "video-timing-offset", "0");
    setOption(h_, "audio-client-name", "Tolmek");
    setOption(h_, "volume", QByteArray::number(volume).constData());
    setOption(h_, "mute", mute ? "yes" : "no");

    if (mpv->initialize(h_) < 0) {
        mpv->terminate_destroy(h_);
        h_ = nullptr;
        return false;
    }
    mpv->request_log_messages(h_, "v");
    mpv->observe_property(h_, 0, "pause", MPV_FORMAT_FLAG);
    mpv->observe_property(h_, 0, "paused-for-cache", MPV_FORMAT_FLAG);
    mpv->observe_property(h_, 0, "core-idle", MPV_FORMAT_FLAG);
    mpv->observe_property(h_, 0, "cache-buffering-state", MPV_FORMAT_INT64);
    mpv->observe_property(h_, 0, "mute", MPV_FORMAT_FLAG);
    mpv->observe_property(h_, 0, "volume", MPV_FORMAT_DOUBLE);
    mpv->observe_property(h_, 0, "vo-configured", MPV_FORMAT_FLAG);

    mpv->set_wakeup_callback(h_, [](void *self) {
        auto *e = static_cast<Engine *>(self);
        if (!e->drainPosted_.exchange(true))
            QMetaObject::invokeMethod(e, "drain", Qt::QueuedConnection);
    }, this);

    char sw[] = MPV_RENDER_API_TYPE_SW;
    mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, sw}, {MPV_RENDER_PARAM_INVALID, nullptr}};
    if (mpv->render_context_create(&rc_, h_, params) < 0) {
        rc_ = nullptr; // sound still plays
        return true;
    }
    mpv->render_context_set_update_callback(rc_, [](void *self) {
        auto *e = static_cast<Engine *>(self);
        if (!e->renderPosted_.exchange(true))
            QMetaObject::invokeMethod(e, "renderUpdate", Qt::QueuedConnection);
    }, this);
    return true;
}

Engine::~Engine() {
    // Clearing a callback waits for a call under way, so none comes after.
    if (rc_) {
        mpv->render_context_set_update_callback(rc_, nullptr, nullptr);
        mpv->render_context_free(rc_);
    }
    if (h_) {
        mpv->set_wakeup_callback(h_, nullptr, nullptr);
        mpv->terminate_destroy(h_); // stops playback and joins mpv's threads
    }
}

void Engine::load(const QString &url) {
    ++loadSerial_;
    pendingEnd_.reset();
    currentId_ = -1;
    announced_ = false;
    lastLog_.clear();
    if (!ensure()) {
        QMetaObject::invokeMethod(this, [this, serial = loadSerial_] {
            if (serial == loadSerial_)
                emit ended(true, tr("The media engine is not available"));
        }, Qt::QueuedConnection);
        return;
    }
    int no = 0;
    mpv->set_property_async(h_, 0, "pause", MPV_FORMAT_FLAG, &no); // automatic start
    const QByteArray u = url.toUtf8();
    const char *cmd[] = {"loadfile", u.constData(), "replace", nullptr};
    mpv->command_async(h_, loadSerial_, cmd);
}

void Engine::stop() {
    ++loadSerial_;
    pendingEnd_.reset();
    currentId_ = -1;
    if (!h_)
        return;
    const char *cmd[] = {"stop", nullptr};
    mpv->command_async(h_, 0, cmd);
}

void Engine::setPause(bool on) {
    int v = on;
    if (h_)
        mpv->set_property_async(h_, 0, "pause", MPV_FORMAT_FLAG, &v);
}

void Engine::setMute(bool on) {
    int v = on;
    if (h_)
        mpv->set_property_async(h_, 0, "mute", MPV_FORMAT_FLAG, &v);
    else
        state_.mute = on; // taken when mpv starts
}

void Engine::setVolume(int volume) {
    double v = volume;
    if (h_)
        mpv->set_property_async(h_, 0, "volume", MPV_FORMAT_DOUBLE, &v);
    else
        state_.volume = volume;
}

bool Engine::render(QImage &into) {
    if (!rc_ || !hasVideo_ || into.isNull())
        return false;
    int size[2] = {into.width(), into.height()};
    char format[] = "bgr0"; // QImage::Format_RGB32 in memory, little-endian
    size_t stride = size_t(into.bytesPerLine());
    int block = 0;          // never wait for a frame's display time on the UI thread
    mpv_render_param params[] = {{MPV_RENDER_PARAM_SW_SIZE, size},
                                 {MPV_RENDER_PARAM_SW_FORMAT, format},
                                 {MPV_RENDER_PARAM_SW_STRIDE, &stride},
                                 {MPV_RENDER_PARAM_SW_POINTER, into.bits()},
                                 {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &block},
                                 {MPV_RENDER_PARAM_INVALID, nullptr}};
    return mpv->render_context_render(rc_, params) >= 0;
}

void Engine::renderUpdate() {
    renderPosted_ = false;
    if (rc_ && (mpv->render_context_update(rc_) & MPV_RENDER_UPDATE_FRAME))
        emit frameReady();
}

void Engine::drain() {
    drainPosted_ = false; // a wakeup from here on posts another drain
    while (h_) {
        mpv_event *event = mpv->wait_event(h_, 0);
        if (event->event_id == MPV_EVENT_NONE)
            break;
        handle(*event);
    }
    // Log messages come after the events they explain, so the end is told
    // once the queue is empty.
    if (pendingEnd_) {
        const auto [failed, error] = *pendingEnd_;
        pendingEnd_.reset();
        emit ended(failed, failure(error));
    }
    if (stateDirty_) {
        stateDirty_ = false;
        emit stateChanged();
    }
}

void Engine::handle(const mpv_event &event) {
    switch (event.event_id) {
    case MPV_EVENT_COMMAND_REPLY: {
        if (event.reply_userdata == 0 || event.reply_userdata != loadSerial_)
            break;
        if (event.error < 0) {
            pendingEnd_ = {true, event.error};
            break;
        }
        const auto *reply = static_cast<const mpv_event_command *>(event.data);
        if (reply->result.format == MPV_FORMAT_NODE_MAP)
            for (int i = 0; i < reply->result.u.list->num; ++i)
                if (!std::strcmp(reply->result.u.list->keys[i], "playlist_entry_id") &&
                    reply->result.u.list->values[i].format == MPV_FORMAT_INT64)
                    currentId_ = reply->result.u.list->values[i].u.int64;
        // The file's own events may have come first.
        if (currentId_ >= 0 && startedId_ == currentId_ && startedLoaded_ && !announced_) {
            announced_ = true;
            emit opened();
        }
        if (currentId_ >= 0 && endedId_ == currentId_) {
            currentId_ = -1;
            pendingEnd_ = {endedFailed_, endedError_};
        }
        break;
    }
    case MPV_EVENT_START_FILE:
        startedId_ = static_cast<const mpv_event_start_file *>(event.data)->playlist_entry_id;
        startedLoaded_ = false;
        break;
    case MPV_EVENT_FILE_LOADED:
        startedLoaded_ = true;
        if (currentId_ >= 0 && startedId_ == currentId_ && !announced_) {
            announced_ = true;
            emit opened();
        }
        break;
    case MPV_EVENT_END_FILE: {
        const auto *end = static_cast<const mpv_event_end_file *>(event.data);
        if (end->reason != MPV_END_FILE_REASON_EOF && end->reason != MPV_END_FILE_REASON_ERROR)
            break; // stopped or replaced by us
        const bool failed = end->reason == MPV_END_FILE_REASON_ERROR || !announced_;
        const int error = end->reason == MPV_END_FILE_REASON_ERROR ? end->error
                          : announced_                            ? 0
                                                                   : MPV_ERROR_NOTHING_TO_PLAY;
        endedId_ = end->playlist_entry_id;
        endedFailed_ = failed;
        endedError_ = error;
        if (currentId_ >= 0 && end->playlist_entry_id == currentId_) {
            currentId_ = -1;
            pendingEnd_ = {failed, error};
        }
        break;
    }
    case MPV_EVENT_LOG_MESSAGE: {
        // FFmpeg's reasons (refused, timed out) come at the verbose level. Its
        // log is process-wide and reaches the first mpv instance only: the
        // program has one.
        const auto *msg = static_cast<const mpv_event_log_message *>(event.data);
        const QLatin1String prefix(msg->prefix);
        if (!prefix.startsWith(QLatin1String("ffmpeg")) && !prefix.startsWith(QLatin1String("stream")))
            break;
        const QString text = QString::fromUtf8(msg->text).trimmed();
        for (const char *reason : {"refused", "timed out", "timeout", "resolve", "not known", "reset by peer",
                                   "broken pipe", "404", "server returned", "http error"})
            if (contains(text, reason))
                lastLog_ = text; // only what failure() can put into words

        break;
    }
    case MPV_EVENT_PROPERTY_CHANGE: {
        const auto *p = static_cast<const mpv_event_property *>(event.data);
        const QLatin1String name(p->name);
        const bool flag = p->format == MPV_FORMAT_FLAG && *static_cast<int *>(p->data);
        State s = state_;
        if (name == QLatin1String("pause"))
            s.paused = flag;
        else if (name == QLatin1String("paused-for-cache"))
            s.pausedForCache = flag;
        else if (name == QLatin1String("core-idle"))
            s.coreIdle = flag;
        else if (name == QLatin1String("cache-buffering-state"))
            s.bufferPercent = p->format == MPV_FORMAT_INT64 ? int(*static_cast<int64_t *>(p->data)) : 0;
        else if (name == QLatin1String("mute"))
            s.mute = flag;
        else if (name == QLatin1String("volume") && p->format == MPV_FORMAT_DOUBLE)
            s.volume = int(*static_cast<double *>(p->data) + 0.5);
        else if (name == QLatin1String("vo-configured")) {
            stateDirty_ = stateDirty_ || hasVideo_ != flag;
            hasVideo_ = flag;
        }
        if (!(s == state_)) {
            state_ = s;
            stateDirty_ = true;
        }
        break;
    }
    default:
        break;
    }
}

// The words for why a stream failed: what the network layer said last, if it
// says something a listener understands, else mpv's own reason.
QString Engine::failure(int error) const {
    if (error == 0)
        return tr("The stream ended");
    const QString &log = lastLog_;
    if (contains(log, "refused"))
        return tr("The server refused the connection");
    if (contains(log, "timed out") || contains(log, "timeout"))
        return tr("The server did not answer in time");
    if (contains(log, "resolve") || contains(log, "not known"))
        return tr("Server not found");
    if (contains(log, "reset by peer") || contains(log, "broken pipe"))
        return tr("The server closed the connection");
    if (contains(log, "404"))
        return tr("The stream was not found on the server");
    if (contains(log, "server returned") || contains(log, "http error"))
        return tr("The server refused the stream");
    switch (error) {
    case MPV_ERROR_UNKNOWN_FORMAT:
        return tr("The server sent something that is not a stream");
    case MPV_ERROR_NOTHING_TO_PLAY:
        return tr("The stream has no sound or picture");
    case MPV_ERROR_AO_INIT_FAILED:
        return tr("No sound output is available");
    case MPV_ERROR_LOADING_FAILED:
        return tr("The stream cannot be opened");
    default:
        return QString::fromUtf8(mpv->error_string(error));
    }
}

} // namespace media
