#pragma once
// The control bar's symbols, drawn here: asking the style for its standard
// media icons makes it search the desktop's icon themes, which costs more
// than the rest of the window's start-up.
#include <QColor>
#include <QIcon>

namespace media {

enum class Symbol { Play, Pause, Stop, Volume, Muted };

QIcon symbolIcon(Symbol symbol, const QColor &colour);

} // namespace media
