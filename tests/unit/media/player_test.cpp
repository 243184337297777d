// The URL property: get returns exactly the string last put, empty before
// any put; a put starts opening at once and never waits for the network.
#include "media/player.h"
#include <QLabel>
#include <QTcpServer>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QString status(const media::MediaPlayer &p) { return p.findChild<QLabel *>(QStringLiteral("status"))->text(); }

// A port on loopback where nothing listens.
quint16 deadPort() {
    QTcpServer s;
    s.listen(QHostAddress::LocalHost);
    return s.serverPort();
}

TEST(PlayerUrl, EmptyBeforeAnyPut) {
    media::MediaPlayer p(nullptr);
    EXPECT_TRUE(p.URL().isEmpty());
    EXPECT_TRUE(status(p).isEmpty());
}

TEST(PlayerUrl, GetReturnsExactlyTheStringLastPut) {
    media::MediaPlayer p(nullptr);
    const QString port = QString::number(deadPort());
    // Odd forms come back as they were put, whatever the player makes of them.
    const QString puts[] = {
        QStringLiteral("mms://127.0.0.1:%1/sarasari").arg(port),
        QStringLiteral("MMS://127.0.0.1:%1/Sarasari").arg(port),
        QStringLiteral("http://127.0.0.1:%1/tv1.asx").arg(port),
        QStringLiteral("http://127.0.0.1:%1/a b?x=1&y=%zz#frag").arg(port),
        QStringLiteral("http://127.0.0.1:%1/\u0641\u0631\u0647\u0646\u06af").arg(port),
        QStringLiteral(" mms://127.0.0.1:%1/spaced ").arg(port),
        QStringLiteral("not an address"),
        QStringLiteral("file:///etc/passwd"),
    };
    for (const QString &url : puts) {
        p.setURL(url);
        EXPECT_EQ(p.URL(), url);
        EXPECT_EQ(p.URL().size(), url.size());
    }
}

TEST(PlayerUrl, TheSameAddressTwiceStartsItAgain) {
    media::MediaPlayer p(nullptr);
    const QString url = QStringLiteral("mms://127.0.0.1:%1/x").arg(deadPort());
    p.setURL(url);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !status(p).startsWith(QLatin1String("Connecting")); }, 20000));
    p.setURL(url);
    EXPECT_EQ(p.URL(), url);
    EXPECT_TRUE(status(p).startsWith(QLatin1String("Connecting"))) << status(p).toStdString();
}

TEST(PlayerUrl, APutStartsOpeningAtOnce) {
    // A server that accepts and never answers: the put still returns at once
    // and the status says the player is connecting.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    media::MediaPlayer p(nullptr);
    for (const char *scheme : {"mms", "http"}) {
        p.setURL(QStringLiteral("%1://127.0.0.1:%2/x").arg(QLatin1String(scheme)).arg(silent.serverPort()));
        EXPECT_TRUE(status(p).startsWith(QLatin1String("Connecting"))) << scheme;
    }
}

TEST(PlayerUrl, EmptyPutStopsAndClearsTheStatus) {
    media::MediaPlayer p(nullptr);
    p.setURL(QStringLiteral("mms://127.0.0.1:%1/x").arg(deadPort()));
    p.setURL(QString());
    EXPECT_TRUE(p.URL().isEmpty());
    EXPECT_TRUE(status(p).isEmpty());
}

TEST(PlayerUrl, AnAddressThatIsNoNetworkStreamFailsInWords) {
    media::MediaPlayer p(nullptr);
    for (const char *url : {"not an address", "file:///etc/passwd", "lavf://file:/etc/passwd", "memory://x"}) {
        p.setURL(QString::fromLatin1(url));
        EXPECT_EQ(status(p), QStringLiteral("Not a network address")) << url;
    }
}

TEST(PlayerUrl, DestroyedWhileConnecting) {
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    for (const char *scheme : {"mms", "http"}) {
        auto p = std::make_unique<media::MediaPlayer>(nullptr);
        p->setURL(QStringLiteral("%1://127.0.0.1:%2/x").arg(QLatin1String(scheme)).arg(silent.serverPort()));
        QTest::qWait(200); // mpv or the probe is now waiting on the server
        p.reset();
    }
    QTest::qWait(50); // nothing posted to the dead player arrives
}

} // namespace
