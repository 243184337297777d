#pragma once
// Cursor position and the window under a point, for the real screen.
#include "forms/controls.h"
#include <cstdint>

namespace cursor {

struct POINT {
    int32_t x = 0;
    int32_t y = 0;
};

// Fills the cursor's screen position; nonzero on success.
int32_t GetCursorPos(POINT *lpPoint);
// The innermost visible window of ours at that screen point, or nullptr when
// none of ours is there (outside our windows, or another program's window lies
// over ours).
forms::HWND WindowFromPoint(int32_t x, int32_t y);

} // namespace cursor
