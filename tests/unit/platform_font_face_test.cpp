#include "platform/font_face.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

constexpr char kPreferred[] = "Microsoft Sans Serif";
constexpr char kFallback[] = "MS Sans Serif";

TEST(FontFace, ThePreferredFaceOnlyWhereTheSystemDrewIt) {
  static const struct {
    const char* name;
    std::string reported;
    const char* expected;
  } cases[] = {
      {"drawn under its own name", "Microsoft Sans Serif", kPreferred},
      {"named in another case", "MICROSOFT sans serif", kPreferred},
      {"another face drawn instead", "DejaVu Sans", kFallback},
      {"the fallback drawn instead", "MS Sans Serif", kFallback},
      {"a face whose name starts the same", "Microsoft Sans", kFallback},
      {"a face whose name goes on", "Microsoft Sans Serif Bold", kFallback},
      {"no name: the question failed", "", kFallback},
  };
  for (const auto& c : cases)
    EXPECT_STREQ(FaceToUse(kPreferred, c.reported, kFallback), c.expected) << c.name;
}

}  // namespace
}  // namespace platform
