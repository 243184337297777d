#pragma once
// The media player control: plays the stream whose address is put into URL,
// inside its own rectangle, with a compact control bar.
#include <QString>
#include <QWidget>
#include <memory>

namespace media {

// The control's stored settings.
struct PlayerSettings {
    bool autoStart = true;
    QString uiMode = QStringLiteral("mini"); // the compact control bar
    int volume = 100;
    bool mute = false;
    bool invokeURLs = false;          // web addresses a stream sends are not opened
    bool enableContextMenu = false;
    bool enableErrorDialogs = false;
    bool stretchToFit = false;
};

class Backend;

class MediaPlayer : public QWidget {
    Q_OBJECT
public:
    MediaPlayer(QWidget *parent, const PlayerSettings &settings = {});
    ~MediaPlayer() override;

    // Put: starts opening and playing that address, replacing what plays.
    void setURL(const QString &url);
    // Get: exactly the string last put; empty before any put. Answers at once.
    const QString &URL() const { return url_; }

private:
    QString url_;
    PlayerSettings settings_;
    std::unique_ptr<Backend> backend_;
};

} // namespace media
