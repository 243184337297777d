#pragma once
#include "forms/controls.h"
#include <cstdint>

namespace player {

// Whether the innermost visible window under the mouse cursor is hWnd, as a
// Boolean of the forms run time: -1 for true, 0 for false (callers combine
// results bit by bit). Failures of the platform calls are ignored: false
// when the window at the cursor cannot be obtained.
int16_t IsCursorOver(forms::HWND hWnd);

} // namespace player
