// The Windows services seam, answered by the real ANSI Win32 calls.
#pragma once

#include "platform/windows_api.h"

namespace platform::win32 {

class Win32WindowsApi : public WindowsApi {
 public:
#define VX_WINDOWS_API_METHOD(name, parameters, arguments) int32_t name parameters override;
#include "platform/windows_api_methods.h"
#undef VX_WINDOWS_API_METHOD
};

}  // namespace platform::win32
