/*
 * Finds the window under the mouse cursor and compares it with the given one, swallowing a
 * RuntimeError from either platform call.
 */
#include "mdl.h"
#include "cursor/cursor.h"

namespace player {

bool IsCursorOver(forms::HWND hWnd) {
    cursor::POINT point;
    bool result = false;
    try {
        cursor::GetCursorPos(&point); // its result is not examined
    } catch (const forms::RuntimeError &) {
    }
    try {
        result = cursor::WindowFromPoint(point.x, point.y) == hWnd;
    } catch (const forms::RuntimeError &) {
    }
    return result;
}

} // namespace player
