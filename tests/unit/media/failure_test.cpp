// Servers that refuse, stay silent, break off or speak garbage, and playlists
// that are broken or hostile: the player says what happened in its status
// line, the event loop never stalls, and the next address plays.
#include "media/player.h"
#include <QDir>
#include <algorithm>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Plays addresses that fail in known ways through real MediaPlayers, waits for the text of each
// player's status label to settle, compares it with a table, and then gives the same players a
// good stream. BadServer answers from the test's own event loop, so QTest::qWaitFor drives the
// server and the players together, and a 1 ms timer in that loop measures stalls. Sound must come
// before the first player, since it points the process at its private PulseAudio through the
// environment. The playable stream is a two-second tone made by ffmpeg, so a player that succeeds
// ends with "The stream ended".
QString status(const media::MediaPlayer &p) { return p.findChild<QLabel *>(QStringLiteral("status"))->text(); }

// A real sound output for mpv: PulseAudio with a null sink on a private socket.
class Sound {
public:
    // Starts the daemon and waits up to ten seconds for its socket to appear. Failure is not
    // reported here; the test asks ok() before it goes on.
    Sound() {
        const QString socket = dir_.filePath(QStringLiteral("native"));
        QStringList env = QProcess::systemEnvironment();
        // With home, runtime and configuration directories in the temporary directory, the daemon
        // neither reads the user's settings nor meets a PulseAudio that is already running.
        env << QStringLiteral("HOME=") + dir_.path() << QStringLiteral("XDG_RUNTIME_DIR=") + dir_.path()
            << QStringLiteral("XDG_CONFIG_HOME=") + dir_.path();
        pulse_.setEnvironment(env);
        pulse_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // With -n no default script is loaded, so the two modules given here are all it has. It
        // stays in the foreground so that QProcess keeps hold of it, and the idle time of -1 keeps
        // it up while no player is connected.
        pulse_.start(QStringLiteral("pulseaudio"),
                     {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                      QStringLiteral("--system=no"), QStringLiteral("--disable-shm=yes"),
                      QStringLiteral("--use-pid-file=no"), QStringLiteral("--log-level=0"),
                      QStringLiteral("-L"), QStringLiteral("module-native-protocol-unix socket=%1 auth-anonymous=1").arg(socket),
                      QStringLiteral("-L"), QStringLiteral("module-null-sink")});
        server_ = QStringLiteral("unix:") + socket;
        ok_ = QTest::qWaitFor([&] { return QFile::exists(socket); }, 10000);
        // Set for this process, not for the daemon: the players run here and find the server
        // through it.
        qputenv("PULSE_SERVER", server_.toUtf8());
    }
    ~Sound() {
        // Runs before the members are destroyed, so the daemon gets up to three seconds to leave
        // while its directory still exists.
        pulse_.terminate();
        pulse_.waitForFinished(3000);
    }
    bool ok() const { return ok_; }

private:
    QTemporaryDir dir_;
    QProcess pulse_;
    QString server_;
    bool ok_ = false;
};

// One server for every kind of misbehaviour, chosen by the request's path.
class BadServer : public QTcpServer {
public:
    explicit BadServer(QByteArray mp3) : mp3_(std::move(mp3)) {
        // No port is given, so the system picks a free one and url() asks for it.
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = nextPendingConnection()) {
                // One buffer for each connection, since a request may arrive in several pieces.
                // The disconnected handler frees it.
                auto *request = new QByteArray;
                connect(s, &QTcpSocket::disconnected, s, [s, request] {
                    delete request;
                    s->deleteLater();
                });
                connect(s, &QTcpSocket::readyRead, s, [this, s, request] {
                    if (request->isEmpty() && s->bytesAvailable() && !s->peek(1).startsWith("G"))
                        *request = "GET /binary HTTP/1.0\r\n\r\n"; // MMS over TCP: never answered
                    *request += s->readAll();
                    if (request->size() > 64 * 1024)
                        s->abort();
                    else if (request->contains("\r\n\r\n") && !request->startsWith("done")) {
                        // "GET /asx/ok HTTP/1.0" gives "/asx/ok". The path is copied out before
                        // the buffer is overwritten, and "done" is set before answer() because
                        // that may close the connection. Later bytes are added after "done", so
                        // they bring no second answer.
                        const QByteArray path = request->split(' ').value(1);
                        *request = "done";
                        answer(s, path);
                    }
                });
            }
        });
    }
    // The path must bring its own slash. With an empty path the result is the bare server address,
    // which answer() uses as a prefix.
    QString url(const char *scheme, const char *path) const {
        return QStringLiteral("%1://127.0.0.1:%2%3").arg(QLatin1String(scheme)).arg(serverPort()).arg(QLatin1String(path));
    }

private:
    // Sends a complete reply. disconnectFromHost() closes the socket after the waiting bytes are
    // written, so the body is not cut short.
    void send(QTcpSocket *s, const QByteArray &head, const QByteArray &body) {
        s->write("HTTP/1.0 " + head + "\r\nContent-Length: " + QByteArray::number(body.size()) +
                 "\r\nContent-Type: video/x-ms-asf\r\n\r\n" + body);
        s->disconnectFromHost();
    }
    void asx(QTcpSocket *s, const QByteArray &body) { send(s, "200 OK", body); }

    // Picks the misbehaviour by path. Names not listed, such as /missing and /nowhere, fall
    // through to the 404 at the end.
    void answer(QTcpSocket *s, const QByteArray &path) {
        const QByteArray self = url("http", "").toUtf8();
        if (path == "/silent" || path == "/binary")
            return; // accepted, and nothing more
        if (path == "/garbage") {
            QByteArray junk(16 * 1024, 0);
            for (char &c : junk)
                c = char(QRandomGenerator::global()->bounded(256));
            s->write(junk);
            s->disconnectFromHost();
        } else if (path == "/midstream") {
            // No Content-Length is sent, so the player cannot know beforehand where the sound
            // ends; the close is the end.
            s->write("HTTP/1.0 200 OK\r\nContent-Type: audio/mpeg\r\n\r\n" + mp3_);
            s->disconnectFromHost(); // after two seconds of sound
        } else if (path == "/headers-only") {
            // The connection is left open, so the player's own timeout has to end the wait.
            s->write("HTTP/1.0 200 OK\r\nContent-Type: audio/mpeg\r\n\r\n");
        } else if (path == "/asx/malformed") {
            asx(s, "<asx version=\"3.0\"><entry><ref hre=mms:// <<<&&&\x01\x02 </asx");
        } else if (path == "/asx/empty") {
            asx(s, "<asx version=\"3.0\"></asx>");
        } else if (path == "/asx/oversize") {
            // The filler of 70 * 1024 bytes comes before a Ref that would play. A player that
            // ignored the limit would therefore end with "The stream ended" and not with the
            // complaint about size.
            asx(s, "<asx><!--" + QByteArray(70 * 1024, 'x') + "--><entry><ref href=\"" + self + "/midstream\"/></entry></asx>");
        } else if (path == "/asx/file") {
            asx(s, "<asx><entry><ref href=\"file:///etc/passwd\"/></entry><entryref href=\"file:///etc/x.asx\"/></asx>");
        } else if (path == "/asx/scheme") {
            asx(s, "<asx><entry><ref href=\"lavf://file:/etc/passwd\"/><ref href=\"memory://x\"/>"
                   "<ref href=\"edl://%25x\"/><ref href=\"av://lavfi:sine\"/></entry></asx>");
        } else if (path == "/asx/loop") {
            s->write("HTTP/1.0 302 Found\r\nLocation: " + self + "/asx/loop\r\nContent-Length: 0\r\n\r\n");
            s->disconnectFromHost();
        } else if (path == "/asx/self") {
            asx(s, "<asx><entryref href=\"" + self + "/asx/self\"/></asx>");
        } else if (path.startsWith("/asx/deep")) {
            // Each answer points to its own path with one more x: /asx/deep, /asx/deepx,
            // /asx/deepxx. No address repeats, so a check for playlists that refer to themselves
            // cannot stop this, and the depth limit has to.
            asx(s, "<asx><entryref href=\"" + self + path + "x\"/></asx>");
        } else if (path == "/asx/dead-refs") {
            // The first Ref gets a 404 and the second is refused. The table expects the refusal,
            // so the status gives the reason of the last Ref tried.
            asx(s, "<asx><entry><ref href=\"" + self + "/missing\"/><ref href=\"mms://127.0.0.1:1/x\"/></entry></asx>");
        } else if (path == "/asx/ok") {
            asx(s, "<asx><entry><ref href=\"" + self + "/missing\"/><ref href=\"" + self + "/midstream\"/></entry></asx>");
        } else {
            send(s, "404 Not Found", "");
        }
    }

    QByteArray mp3_;
};

// Blocks for up to 30 seconds, so it has to run before the stall timer starts. If ffmpeg is absent
// or fails, the result is empty or short and the size check in the test catches it.
QByteArray makeMp3() {
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                                            QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                            QStringLiteral("sine=frequency=440:duration=2"), QStringLiteral("-c:a"),
                                            QStringLiteral("libmp3lame"), QStringLiteral("-f"), QStringLiteral("mp3"),
                                            QStringLiteral("-")});
    ffmpeg.waitForFinished(30000);
    return ffmpeg.readAllStandardOutput();
}

// says need only be contained in the status text. A path of "refused", without a slash, is a mark
// for urlOf and not a path on the server.
struct Case {
    const char *name;
    const char *scheme;
    const char *path;
    const char *says; // what the status line ends up saying
    // FFmpeg tells its reasons to the process's first mpv instance only, so
    // cases whose words come from there run with no other player alive.
    bool alone = false;
};

const Case kCases[] = {
    {"mms refused", "mms", "refused", "The server refused the connection", true},
    {"mms silent", "mms", "/silent", "did not answer in time"},
    {"mms garbage", "mms", "/garbage", "The stream cannot be opened"},
    {"http refused", "http", "refused", "The server refused the connection"},
    {"http silent", "http", "/silent", "did not answer in time"},
    {"http headers then silence", "http", "/headers-only", "did not answer in time"},
    {"http garbage", "http", "/garbage", "The server closed the connection"},
    {"http closes mid-stream", "http", "/midstream", "The stream ended"},
    {"http not found", "http", "/nowhere", "Not found on the server"},
    {"asx malformed", "http", "/asx/malformed", "The playlist has nothing to play"},
    {"asx empty", "http", "/asx/empty", "The playlist has nothing to play"},
    {"asx over the size limit", "http", "/asx/oversize", "The playlist is too large"},
    {"asx pointing at file:", "http", "/asx/file", "The playlist has nothing to play"},
    {"asx pointing at other schemes", "http", "/asx/scheme", "The playlist has nothing to play"},
    {"asx redirected in a loop", "http", "/asx/loop", "Too many redirects"},
    {"asx nesting itself", "http", "/asx/self", "The playlist refers to itself"},
    {"asx nested too deeply", "http", "/asx/deep", "Playlists are nested too deeply"},
    {"asx whose Refs are all dead", "http", "/asx/dead-refs", "The server refused the connection", true},
    {"asx falling back to its second Ref", "http", "/asx/ok", "The stream ended"},
};

TEST(PlayerFailures, StatusSaysWhatHappenedAndTheNextAddressPlays) {
    Sound sound;
    ASSERT_TRUE(sound.ok()) << "PulseAudio did not start";
    const QByteArray mp3 = makeMp3();
    ASSERT_GT(mp3.size(), 4096) << "ffmpeg made no MP3";
    BadServer server(mp3);
    quint16 refused;
    {
        // Finds a port where nobody listens: the probe takes a free one and gives it up at the end
        // of the block. BadServer is already listening, so the two ports differ.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        refused = probe.serverPort();
    }

    // The event loop must keep turning the whole time: a 1 ms timer stands
    // for the program's own timers.
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0, worstGap = 0;
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        // A blocking call anywhere on this thread delays the next timeout and shows up as a gap:
        // ticks at 100 and 640 ms give 540, over the limit of 500 checked at the end.
        worstGap = std::max(worstGap, clock.elapsed() - last);
        last = clock.elapsed();
    });
    tick.start();

    auto urlOf = [&](const Case &c) {
        return QLatin1String(c.path) == QLatin1String("refused")
                   ? QStringLiteral("%1://127.0.0.1:%2/x").arg(QLatin1String(c.scheme)).arg(refused)
                   : server.url(c.scheme, c.path);
    };
    // True once the status is final. "Playing" counts as unfinished, because the cases that reach
    // the tone are judged by what the status says after it ends.
    auto settled = [](const media::MediaPlayer &p) {
        const QString s = status(p);
        return !s.isEmpty() && !s.startsWith(QLatin1String("Connecting")) && !s.startsWith(QLatin1String("Buffering")) &&
               s != QLatin1String("Playing");
    };
    // Runs the cases at once, so that the slow ones wait out their timeouts
    // together; then each player plays a good stream.
    auto run = [&](const std::vector<const Case *> &cases) {
        std::vector<std::unique_ptr<media::MediaPlayer>> players;
        for (const Case *c : cases) {
            players.push_back(std::make_unique<media::MediaPlayer>(nullptr));
            players.back()->setURL(urlOf(*c));
            EXPECT_EQ(players.back()->URL(), urlOf(*c));
        }
        (void)QTest::qWaitFor([&] {
            return std::all_of(players.begin(), players.end(), [&](auto &p) { return settled(*p); });
        }, 60000);
        for (size_t i = 0; i < players.size(); ++i)
            EXPECT_TRUE(status(*players[i]).contains(QLatin1String(cases[i]->says)))
                << cases[i]->name << ": \"" << status(*players[i]).toStdString() << "\"";

        // The same players are used again, which shows that a failure leaves them usable. All must
        // say "Playing" at one moment, and the tone is short, so they are started together and
        // checked right after the wait, before the event loop runs again.
        for (auto &p : players)
            p->setURL(server.url("http", "/midstream"));
        (void)QTest::qWaitFor([&] {
            return std::all_of(players.begin(), players.end(),
                               [](auto &p) { return status(*p) == QLatin1String("Playing"); });
        }, 20000);
        for (size_t i = 0; i < players.size(); ++i)
            EXPECT_EQ(status(*players[i]), QStringLiteral("Playing")) << "after " << cases[i]->name;
    };
    std::vector<const Case *> together;
    for (const Case &c : kCases)
        if (!c.alone)
            together.push_back(&c);
    // run destroys its players when it returns, so none of these is alive when the cases marked
    // alone follow one by one.
    run(together);
    for (const Case &c : kCases)
        if (c.alone)
            run({&c});

    EXPECT_LT(worstGap, 500) << "the event loop stalled for " << worstGap << " ms";
}

} // namespace
