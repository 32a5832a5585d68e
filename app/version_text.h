// The version as the splash and the About box write it: major.minor.revision
// in plain decimal, from the run time's application object.
#pragma once

#include <string>

#include "platform/forms.h"
#include "platform/text_forms.h"

namespace app {

inline std::string VersionText(const platform::AppInfo& app) {
  return platform::Dec(app.major) + "." + platform::Dec(app.minor) + "." +
         platform::Dec(app.revision);
}

}  // namespace app
