#pragma once
#include "forms/controls.h"

namespace player {

// Whether the innermost visible window under the mouse cursor is hWnd.
// Failures of the platform calls are ignored: false when the window at the
// cursor cannot be obtained.
bool IsCursorOver(forms::HWND hWnd);

} // namespace player
