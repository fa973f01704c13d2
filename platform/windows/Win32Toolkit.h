// The toolkit on screen, through the Win32 API. This header keeps
// <windows.h> out of everything that includes it.
#pragma once

#include "platform/Forms.h"

namespace quarzel::win32 {

// The renderer of forms with native windows and controls.
Renderer& FormRenderer();

}  // namespace quarzel::win32
