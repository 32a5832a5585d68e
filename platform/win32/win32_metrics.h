// The screen's scale: twips (1440 to the inch) to pixels and back, through
// the real dots per inch of the screen.
#pragma once

#include <cmath>

namespace platform::win32 {

struct ScreenMetrics {
  int dpiX = 96;
  int dpiY = 96;

  float TwipsPerPixelX() const { return 1440.0f / static_cast<float>(dpiX); }
  float TwipsPerPixelY() const { return 1440.0f / static_cast<float>(dpiY); }
  int PixelsX(double twips) const { return static_cast<int>(std::lround(twips * dpiX / 1440.0)); }
  int PixelsY(double twips) const { return static_cast<int>(std::lround(twips * dpiY / 1440.0)); }
  // A font's cell height in pixels for a size in points.
  int FontPixels(float points) const {
    return static_cast<int>(std::lround(static_cast<double>(points) * dpiY / 72.0));
  }
};

}  // namespace platform::win32
