// A decorator of the Windows services that makes the call the plan names
// fail the way the real function fails (0, FALSE, INVALID_HANDLE_VALUE, an
// error code) and passes every other call to the desktop it wraps. The
// wrapped desktop runs inside a FakeScope: its allocations are not the
// program's.
#pragma once

#include "platform/windows_api.h"
#include "tests/fakes/fault_plan.h"

namespace fakes {

class FaultyWindows : public platform::WindowsApi {
 public:
  FaultyWindows(platform::WindowsApi& inner, FaultPlan& plan) : inner_(inner), plan_(plan) {}

#define VX_WINDOWS_API_METHOD(name, parameters, arguments) int32_t name parameters override;
#include "platform/windows_api_methods.h"
#undef VX_WINDOWS_API_METHOD

 private:
  platform::WindowsApi& inner_;
  FaultPlan& plan_;
};

}  // namespace fakes
