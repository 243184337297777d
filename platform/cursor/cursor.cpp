// Placeholder until the event-driven X tracker lands: asks Qt every time.
#include "cursor.h"
#include <QApplication>
#include <QCursor>

namespace cursor {

int32_t GetCursorPos(POINT *lpPoint) {
    const QPoint p = QCursor::pos();
    lpPoint->x = p.x();
    lpPoint->y = p.y();
    return 1;
}

forms::HWND WindowFromPoint(int32_t x, int32_t y) { return QApplication::widgetAt(x, y); }

} // namespace cursor
