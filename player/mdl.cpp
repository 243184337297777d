#include "mdl.h"
#include "cursor/cursor.h"

namespace player {

int16_t IsCursorOver(forms::HWND hWnd) {
    cursor::POINT point;
    int16_t result = 0;
    try {
        cursor::GetCursorPos(&point); // its result is not examined
    } catch (const forms::RuntimeError &) {
    }
    try {
        result = cursor::WindowFromPoint(point.x, point.y) == hWnd ? -1 : 0;
    } catch (const forms::RuntimeError &) {
    }
    return result;
}

} // namespace player
