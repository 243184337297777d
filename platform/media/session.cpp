/*
 * Turns one address into a stream mpv can play, walking nested playlists depth first. The stack
 * holds a frame per open playlist, with its position among the entries and among the alternative
 * Refs of the current entry. tryCurrent takes the Ref at that position, probes http and https
 * addresses to see whether they are playlists, and passes other network addresses to the engine. A
 * failed Ref leads to the next Ref, a finished entry to the next entry, and an exhausted frame
 * reports to its parent. Late replies and engine events are dropped by checking reply_ and step_.
 */
#include "session.h"
#include "engine.h"
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace media {

namespace {

QString words(QNetworkReply::NetworkError error, int status, const QByteArray &reason) {
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return Session::tr("The server refused the connection");
    case QNetworkReply::HostNotFoundError:
        return Session::tr("Server not found");
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError: // the transfer timeout
        return Session::tr("The server did not answer in time");
    case QNetworkReply::RemoteHostClosedError:
        return Session::tr("The server closed the connection");
    case QNetworkReply::TooManyRedirectsError:
        return Session::tr("Too many redirects");
    case QNetworkReply::InsecureRedirectError:
        return Session::tr("Redirected to an address that is not allowed");
    case QNetworkReply::ProtocolFailure:
    case QNetworkReply::ProtocolUnknownError:
        return Session::tr("The server's answer is not understood");
    default:
        break;
    }
    // Errors without wording of their own arrive here, as do refusals from onProbeData, which
    // passes NoError with the status; a 503 gives "The server answered 503" and its reason.
    if (status == 404)
        return Session::tr("Not found on the server");
    if (status >= 400)
        return Session::tr("The server answered %1 %2").arg(status).arg(QString::fromLatin1(reason).left(60));
    return Session::tr("The connection failed");
}

} // namespace

Session::Session(Engine &engine, QObject *parent) : QObject(parent), engine_(engine) {
    nam_.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    nam_.setProxy(QNetworkProxy::NoProxy); // as mpv, which reads no proxy setting here
    // The request's transfer timeout only limits a silence, so this timer bounds the whole probe
    // even when the server keeps sending a little.
    probeDeadline_.setSingleShot(true);
    probeDeadline_.setInterval(kProbeMs);
    connect(&probeDeadline_, &QTimer::timeout, this, [this] {
        cancelProbe();
        refFailed(tr("The server did not answer in time"));
    });
    openDeadline_.setSingleShot(true);
    openDeadline_.setInterval(kOpenMs);
    connect(&openDeadline_, &QTimer::timeout, this, [this] {
        // Stops the load, then takes the path of a failed open, so a timeout over HTTP still lets
        // an mms address try TCP.
        engine_.stop();
        onEnded(true, tr("The server did not answer in time"));
    });
    connect(&engine_, &Engine::opened, this, &Session::onOpened);
    connect(&engine_, &Engine::ended, this, &Session::onEnded);
}

Session::~Session() { cancelProbe(); }

void Session::start(const QString &address) {
    stop();
    // The address becomes a frame with one entry and one Ref, so it follows the same path as a
    // playlist's contents.
    Frame top;
    top.items << asx::Item{false, {QUrl(address, QUrl::StrictMode)}};
    stack_.push_back(std::move(top));
    tryCurrent();
}

// Emits no signal. With step_ at Idle, an ended() that the engine posts for this stop is ignored
// in onEnded.
void Session::stop() {
    cancelProbe();
    openDeadline_.stop();
    if (step_ == Step::Opening || step_ == Step::Playing)
        engine_.stop();
    step_ = Step::Idle;
    stack_.clear();
    attempts_ = 0;
    lastError_.clear();
}

// Needs a non-empty stack whose top frame's item and ref are in range. attempts_ counts over the
// whole walk and is reset only by stop(), so wide or nested playlists cannot keep it going without
// end.
void Session::tryCurrent() {
    emit connecting();
    if (++attempts_ > kMaxAttempts) {
        stack_.clear();
        step_ = Step::Idle;
        emit finished(tr("Too many addresses failed; the last: %1").arg(lastError_));
        return;
    }
    const Frame &f = stack_.back();
    const asx::Item &item = f.items[f.item];
    const QUrl url = item.refs[f.ref];
    const QString scheme = url.scheme().toLower();
    if (!asx::isNetworkUrl(url))
        return refFailed(tr("Not a network address"));
    wantPlaylist_ = item.entryRef;
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return probe(url);
    if (item.entryRef)
        return refFailed(tr("Not a playlist"));
    tcpFallback_ = false;
    open(url);
}

// "mms" names no transport: MMS over HTTP is tried first, then over TCP.
void Session::open(const QUrl &url) {
    QUrl target = url;
    if (url.scheme().compare(QLatin1String("mms"), Qt::CaseInsensitive) == 0)
        target.setScheme(tcpFallback_ ? QStringLiteral("mmst") : QStringLiteral("mmsh"));
    step_ = Step::Opening;
    openDeadline_.start();
    engine_.load(target.toString(QUrl::FullyEncoded));
}

void Session::probe(const QUrl &url) {
    cancelProbe();
    step_ = Step::Probing;
    probed_ = url;
    body_.clear();
    isPlaylist_ = false;
    QNetworkRequest request(url);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    request.setTransferTimeout(kTimeoutMs);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("Tolmek/1.0"));
    reply_ = nam_.get(request);
    reply_->setReadBufferSize(asx::kMaxSize + 1); // a stream is held back, not buffered
    connect(reply_, &QNetworkReply::readyRead, this, &Session::onProbeData);
    connect(reply_, &QNetworkReply::finished, this, &Session::onProbeFinished);
    probeDeadline_.start();
}

void Session::cancelProbe() {
    probeDeadline_.stop();
    if (QNetworkReply *r = reply_) {
        // Cleared and disconnected before abort(), which emits finished() at once and would
        // otherwise re-enter onProbeFinished. deleteLater() is needed because the caller may be
        // running inside one of the reply's own signals.
        reply_ = nullptr;
        r->disconnect(this);
        r->abort();
        r->deleteLater();
    }
}

void Session::onProbeData() {
    QNetworkReply *r = reply_;
    if (!r)
        return;
    const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 400) {
        const QByteArray reason = r->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
        cancelProbe();
        return refFailed(words(QNetworkReply::NoError, status, reason));
    }
    // Reads at most one byte past the limit in total; that extra byte is enough to tell an
    // oversized playlist from one of exactly kMaxSize.
    body_ += r->read(asx::kMaxSize + 1 - body_.size());
    if (!isPlaylist_) {
        const asx::Sniff s = asx::sniff(body_);
        if (s == asx::Sniff::Yes)
            isPlaylist_ = true;
        else if (s == asx::Sniff::No || body_.size() >= asx::kSniffSize)
            return handOff();
    }
    if (isPlaylist_ && body_.size() > asx::kMaxSize) {
        cancelProbe();
        refFailed(tr("The playlist is too large"));
    }
}

void Session::onProbeFinished() {
    QNetworkReply *r = reply_;
    if (!r)
        return;
    if (r->error() != QNetworkReply::NoError) {
        const QString why = words(r->error(), r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                                  r->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray());
        cancelProbe();
        return refFailed(why);
    }
    onProbeData(); // whatever is left
    // onProbeData may have handed off, failed, or already begun the next probe. Comparing with r
    // rather than null catches that last case too.
    if (reply_ != r)
        return; // settled there
    if (isPlaylist_ || asx::sniff(body_) == asx::Sniff::Yes)
        return playlistArrived();
    if (body_.isEmpty()) {
        cancelProbe();
        return refFailed(tr("The server sent nothing"));
    }
    handOff();
}

// Not a playlist: mpv opens it itself, where the redirects led.
void Session::handOff() {
    // Read before cancelProbe(), which clears reply_.
    const QUrl url = reply_ ? reply_->url() : probed_;
    cancelProbe();
    if (wantPlaylist_)
        return refFailed(tr("Not a playlist"));
    if (!asx::isNetworkUrl(url))
        return refFailed(tr("Not a network address"));
    open(url);
}

void Session::playlistArrived() {
    const QUrl found = reply_->url();
    const QByteArray body = body_;
    cancelProbe();
    // Both the address asked for and the one redirects led to are compared, so a loop that passes
    // through a redirect is found as well.
    for (const Frame &f : stack_)
        if (f.urls.contains(probed_) || f.urls.contains(found))
            return refFailed(tr("The playlist refers to itself"));
    // The stack also holds the frame for the starting address, so up to kMaxDepth playlists fit
    // above it.
    if (int(stack_.size()) > kMaxDepth)
        return refFailed(tr("Playlists are nested too deeply"));
    asx::Playlist playlist = asx::parse(body, found);
    if (playlist.items.isEmpty())
        return refFailed(tr("The playlist has nothing to play"));
    Frame frame;
    frame.urls = {probed_, found};
    frame.items = std::move(playlist.items);
    stack_.push_back(std::move(frame));
    tryCurrent();
}

void Session::refFailed(const QString &why) {
    step_ = Step::Idle;
    lastError_ = why;
    Frame &f = stack_.back();
    // With three Refs, failures at 0 and 1 move on to 1 and 2; a failure at 2 ends the entry as
    // not played.
    if (++f.ref < f.items[f.item].refs.size())
        return tryCurrent();
    itemDone(false);
}

// The current entry is over: it played and ended, or none of its Refs opened.
void Session::itemDone(bool played) {
    step_ = Step::Idle;
    Frame &f = stack_.back();
    f.played = f.played || played;
    // The next entry starts again at its first Ref. The played flag above is sticky: one entry
    // that played marks the whole frame.
    f.ref = 0;
    if (++f.item < f.items.size())
        return tryCurrent();
    frameDone();
}

void Session::frameDone() {
    // Read before the pop destroys the frame. If something in the playlist played, the parent's
    // entry is done and its other Refs are skipped; if nothing did, the next Ref is tried as an
    // alternative.
    const bool played = stack_.back().played;
    stack_.pop_back();
    if (stack_.empty()) {
        emit finished(lastError_);
        return;
    }
    // The playlist was one Ref of its parent's entry.
    if (played)
        itemDone(true);
    else
        refFailed(lastError_);
}

void Session::onOpened() {
    if (step_ != Step::Opening)
        return;
    openDeadline_.stop();
    step_ = Step::Playing;
    for (Frame &f : stack_)
        f.played = true;
    emit playing();
}

// While opening, an end means the Ref failed; while playing, it finishes the entry even on an
// error, so its other Refs are not tried. In other steps it is ignored.
void Session::onEnded(bool failed, const QString &why) {
    openDeadline_.stop();
    if (step_ == Step::Opening && !stack_.empty()) {
        const QUrl &url = stack_.back().items[stack_.back().item].refs[stack_.back().ref];
        const bool mms = url.scheme().compare(QLatin1String("mms"), Qt::CaseInsensitive) == 0;
        if (mms && !tcpFallback_) {
            tcpFallback_ = true;
            mmsError_ = why;
            // Goes straight to open(), so both transports count as one attempt. If TCP fails as
            // well, the error reported is the one from HTTP, kept in mmsError_.
            return open(url);
        }
        return refFailed(mms ? mmsError_ : why);
    }
    if (step_ == Step::Playing) {
        lastError_ = failed ? why : tr("The stream ended");
        itemDone(true);
    }
}

} // namespace media
