#pragma once
// The platform layer's name for the COM owner it shares with the window
// layer (winapi/ComPtr.h).

#include "winapi/ComPtr.h"

namespace platform {
using winapi::ComPtr;
}  // namespace platform
