#pragma once
// Turns one address into what mpv plays: "mms" over HTTP first, then over
// TCP; an "http" answer probed for an ASX playlist, whose entries are played
// in order, each entry's Refs tried in order until one opens, nested
// playlists followed to a small depth. All of it asynchronous.
#include "asx.h"
#include <QByteArray>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <vector>

class QNetworkReply;

namespace media {

class Engine;

class Session : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxDepth = 3;     // playlists below the address
    static constexpr int kMaxAttempts = 32; // opens and fetches for one address
    static constexpr int kMaxRedirects = 5;
    static constexpr int kTimeoutMs = 10'000; // no data for this long
    static constexpr int kProbeMs = 15'000;   // a probe's whole time
    static constexpr int kOpenMs = 12'000;    // mpv opening one address

    explicit Session(Engine &engine, QObject *parent = nullptr);
    ~Session() override;

    // Stops what plays and starts on this address.
    void start(const QString &address);
    void stop();

signals:
    void connecting();
    void playing();
    void finished(QString why); // nothing (more) to play, and why

private:
    struct Frame {
        QList<QUrl> urls; // where this playlist was asked for and found
        QList<asx::Item> items;
        int item = 0;
        int ref = 0;
        bool played = false;
    };
    enum class Step { Idle, Probing, Opening, Playing };

    void tryCurrent();
    void open(const QUrl &url);
    void probe(const QUrl &url);
    void onProbeData();
    void onProbeFinished();
    void handOff();
    void playlistArrived();
    void cancelProbe();
    void refFailed(const QString &why);
    void itemDone(bool played);
    void frameDone();
    void onOpened();
    void onEnded(bool failed, const QString &why);

    Engine &engine_;
    QNetworkAccessManager nam_;
    QPointer<QNetworkReply> reply_;
    QTimer probeDeadline_;
    QTimer openDeadline_; // MMS over HTTP has no timeout of its own
    QByteArray body_;
    bool isPlaylist_ = false;
    bool wantPlaylist_ = false; // an EntryRef: must be a playlist
    QUrl probed_;

    std::vector<Frame> stack_;
    Step step_ = Step::Idle;
    bool tcpFallback_ = false; // "mms": now trying MMS over TCP
    QString mmsError_;         // why MMS over HTTP failed
    int attempts_ = 0;
    QString lastError_;
};

} // namespace media
