// Which of two faces to ask the system for.
#pragma once

#include <string_view>

namespace platform {

// `reported` is the face the system says it drew when asked for
// `preferred` (GetTextFace); a system without that face draws another and
// names that one, or names nothing when the question failed. The
// preferred face when it was drawn (face names compare without regard to
// case, as the system compares them), the fallback otherwise.
const char* FaceToUse(const char* preferred, std::string_view reported, const char* fallback);

}  // namespace platform
