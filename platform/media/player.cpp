// Placeholder until the mpv backend lands: keeps the address only.
#include "player.h"

namespace media {

class Backend {};

MediaPlayer::MediaPlayer(QWidget *parent, const PlayerSettings &settings)
    : QWidget(parent), settings_(settings) {}
MediaPlayer::~MediaPlayer() = default;

void MediaPlayer::setURL(const QString &url) { url_ = url; }

} // namespace media
