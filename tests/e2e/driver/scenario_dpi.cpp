// Scaling seen from outside. For each screen density in kDensities the
// prefix's LogPixels is set, a fresh vantorix.exe is started, and the
// splash, the main window and the About box are measured against their
// places in twips: every control at twips x DPI / 1440, every caption on one
// line inside its control (its extent in the font it is drawn with, and the
// ink of the screenshot), the logo and the icon whole, each window on the
// desktop, and the tray icon's double click still decoded. LogPixels goes
// back to 96 when a row ends, however it ends.
//
// Measured under Wine 8: a process reads LogPixels once, at its first use
// of the screen's metrics, and keeps it; a process started after the change
// gets the new value at once (no wineserver or explorer restart). So this
// driver pins its own density before it touches the value, and every
// expectation below is computed from the row's DPI, never from the
// driver's own screen.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "tests/e2e/driver/framework.h"
#include "tests/e2e/driver/target_client.h"
#include "tests/e2e/driver/vantorix_app.h"
#include "tests/e2e/driver/win.h"

namespace e2e {
namespace {

// ---------------------------------------------------------------- what the windows declare

struct Place {
  int left, top, width, height;  // twips, from the parent's client corner
};

struct FontFace {
  const char* face;
  double points;
  bool bold;
};
constexpr FontFace kFormFont = {"MS Sans Serif", 8.0, false};  // every form's default
constexpr FontFace kSplashVersionFont = {"Arial", 12.0, true};
constexpr FontFace kSplashLineFont = {"Arial", 8.25, false};

// A label or a button and its caption.
struct Caption {
  const char* text;   // the whole caption, or its start when `prefix`
  bool prefix;
  bool sizedToText;   // grows to its text from a fixed right edge and top
  const FontFace* font;
  Place place;
};

constexpr Caption kMainLabels[] = {
    {"Current Tasks", false, false, &kFormFont, {120, 120, 2535, 255}},
    {"Task Information", false, false, &kFormFont, {2880, 120, 1695, 255}},
    {"Window HWND", false, false, &kFormFont, {2880, 600, 1215, 255}},
    {"Pid", false, false, &kFormFont, {4200, 600, 735, 255}},
    {"Priority", false, false, &kFormFont, {2880, 1320, 1455, 255}},
    {"Extended Information", false, false, &kFormFont, {2880, 2280, 1575, 255}},
    {"Parent PID: ", false, false, &kFormFont, {2880, 2640, 1095, 255}},
    {"Heap ID: ", false, false, &kFormFont, {2880, 3000, 1095, 255}},
    {"Module ID:", false, false, &kFormFont, {2880, 3360, 975, 255}},
    {"Base Priority:", false, false, &kFormFont, {2880, 3720, 1095, 255}},
    {"Number of Threads", false, false, &kFormFont, {2880, 4080, 1455, 255}},
    {"Full path to task:", false, false, &kFormFont, {120, 4440, 1575, 255}},
};

// The splash: a frame over nearly all of it; the logo (stretched to its
// box) and the labels lie in the frame.
constexpr Place kSplashClient = {0, 0, 7380, 4245};
constexpr Place kSplashFrame = {120, 120, 7200, 4050};
constexpr Place kSplashLogo = {120, 120, 6735, 2865};
constexpr Caption kSplashLabels[] = {
    {"Version: ", true, true, &kSplashVersionFont, {4395, 3060, 2490, 285}},
    {"All rights reserved.", false, false, &kSplashLineFont, {4560, 3420, 2415, 255}},
    {"Tallowmere Software Guild", false, false, &kSplashLineFont, {4560, 3630, 2415, 255}},
};

// The About box: its client corner on the screen and its size, the icon
// (a box sized to its 32 x 32 picture), two labels and two buttons.
constexpr char kAboutTitle[] = "About Vantorix";
constexpr Place kAboutClient = {3105, 2970, 5730, 3555};
constexpr Place kAboutIcon = {240, 240, 540, 540};
constexpr int kIconPixels = 32;
constexpr Caption kAboutLabels[] = {
    {"Vantorix", false, false, &kFormFont, {1080, 240, 3885, 480}},
    {"Version ", true, false, &kFormFont, {1050, 780, 3885, 225}},
};
constexpr Caption kAboutButtons[] = {
    {"OK", false, false, &kFormFont, {4245, 2625, 1260, 345}},
    {"&System Info...", false, false, &kFormFont, {4260, 3075, 1245, 345}},
};

// One row per screen density. Each saves its screenshots to the out dir;
// at 144 DPI also main_window_144dpi.png, with a row selected.
struct Density {
  const char* scenario;
  int dpi;
};
constexpr Density kDensities[] = {
    {"dpi.96", 96}, {"dpi.120", 120}, {"dpi.144", 144}, {"dpi.192", 192},
};

// A place is right when each of its edges lies within one pixel of the
// exact twips x DPI / 1440: the program rounds the corner and the size
// separately (half a pixel each), so the far edge may be a pixel off the
// rounded exact edge; a layout at the wrong density is off by tens.
constexpr double kTolerancePx = 1.0;

// ---------------------------------------------------------------- small helpers

std::string RectText(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + " " +
         std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top);
}

std::string Num(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", v);
  return text;
}

double Px(int twips, int dpi) { return twips * dpi / 1440.0; }

std::string ExpectedText(const Place& p, int dpi) {
  return Num(Px(p.left, dpi)) + "," + Num(Px(p.top, dpi)) + " " + Num(Px(p.width, dpi)) + "x" +
         Num(Px(p.height, dpi));
}

bool Near(int actual, double exact) { return std::fabs(actual - exact) <= kTolerancePx + 1e-9; }

bool AtPlace(const RECT& r, const Place& p, int dpi) {
  return Near(r.left, Px(p.left, dpi)) && Near(r.top, Px(p.top, dpi)) &&
         Near(r.right - r.left, Px(p.width, dpi)) && Near(r.bottom - r.top, Px(p.height, dpi));
}

// A window's children (direct ones only) in the system's order.
std::vector<HWND> DirectChildren(HWND parent) {
  std::vector<HWND> out;
  for (HWND c : ChildrenOf(parent, ""))
    if (GetParent(c) == parent) out.push_back(c);
  return out;
}

// The direct child that sits at this place, nullptr when none does.
HWND ChildAt(HWND parent, const Place& p, int dpi) {
  for (HWND c : DirectChildren(parent))
    if (AtPlace(RectInParent(c), p, dpi)) return c;
  return nullptr;
}

bool Inside(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

RECT Desktop() { return {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

std::string WinPath(const std::string& unixPath) {
  std::string p = "Z:" + unixPath;
  for (char& c : p)
    if (c == '/') c = '\\';
  return p;
}

// ---------------------------------------------------------------- LogPixels

constexpr char kDesktopKey[] = "Control Panel\\Desktop";

bool WriteLogPixels(DWORD dpi) {
  HKEY h = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kDesktopKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &h,
                      nullptr) != ERROR_SUCCESS)
    return false;
  bool ok = RegSetValueExA(h, "LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi),
                           sizeof dpi) == ERROR_SUCCESS;
  RegCloseKey(h);
  return ok;
}

DWORD ReadLogPixels() {
  DWORD value = 0, size = sizeof value, type = 0;
  HKEY h = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kDesktopKey, 0, KEY_READ, &h) != ERROR_SUCCESS) return 0;
  if (RegQueryValueExA(h, "LogPixels", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
          ERROR_SUCCESS ||
      type != REG_DWORD)
    value = 0;
  RegCloseKey(h);
  return value;
}

// The prefix's density for as long as this lives; 96 again afterwards, so
// the other scenarios (and the next run) start from the usual screen.
class ScreenDensity {
 public:
  explicit ScreenDensity(int dpi) {
    // Pin this driver's own density first: read now, before the change, it
    // stays what every other scenario expects.
    Note("the driver itself runs at " + std::to_string(static_cast<int>(1440.0 / TwipsPerPixel())) +
         " DPI");
    set_ = WriteLogPixels(static_cast<DWORD>(dpi));
  }
  ScreenDensity(const ScreenDensity&) = delete;
  ScreenDensity& operator=(const ScreenDensity&) = delete;
  ~ScreenDensity() {
    if (!WriteLogPixels(96)) Note("could not put LogPixels back to 96");
  }
  bool Set() const { return set_; }

 private:
  bool set_ = false;
};

// ---------------------------------------------------------------- the screen's pixels

// A rectangle of the screen as X shows it (ImageMagick's import of the root
// window, written as a 24-bit BMP that this driver reads itself).
class ScreenPixels {
 public:
  static ScreenPixels Grab(const std::string& name, RECT screen) {
    ScreenPixels px;
    px.origin_ = {screen.left, screen.top};
    std::string path = Opt().outDir + "/" + name + ".bmp";
    char crop[96];
    std::snprintf(crop, sizeof crop, "%ldx%ld+%ld+%ld", screen.right - screen.left,
                  screen.bottom - screen.top, screen.left, screen.top);
    if (RunUnix("import -window root -crop " + std::string(crop) + " +repage -type TrueColor " +
                    ShellQuote("bmp3:" + path),
                15000) != 0)
      return px;
    px.Parse(ReadText(WinPath(path)));
    return px;
  }

  // A grab once the window has painted: after the program has gone idle,
  // grabbed again until two grabs in a row agree and the picture is not a
  // single colour (an X window not yet drawn shows as one).
  static ScreenPixels Settled(const std::string& name, RECT screen, HANDLE process) {
    WaitForInputIdle(process, 3000);
    ScreenPixels last = Grab(name, screen);
    DWORD start = GetTickCount();
    while (GetTickCount() - start < 3000) {
      ScreenPixels next = Grab(name, screen);
      if (next.Ok() && next.pixels_ == last.pixels_ && !next.Plain()) return next;
      last = std::move(next);
    }
    return last;
  }

  bool Ok() const { return width_ > 0 && height_ > 0; }
  bool Plain() const {
    return std::all_of(pixels_.begin(), pixels_.end(), [&](COLORREF c) { return c == pixels_.front(); });
  }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // The colour at a screen point; CLR_INVALID outside the grab.
  COLORREF At(int screenX, int screenY) const {
    int x = screenX - origin_.x, y = screenY - origin_.y;
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return CLR_INVALID;
    return pixels_[static_cast<size_t>(y) * width_ + x];
  }

 private:
  static uint32_t U32(const std::string& b, size_t at) {
    return static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8 |
           static_cast<uint8_t>(b[at + 2]) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
  }
  void Parse(const std::string& b) {
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return;
    uint32_t offset = U32(b, 10);
    int w = static_cast<int>(U32(b, 18));
    int h = static_cast<int>(U32(b, 22));
    int bits = static_cast<uint8_t>(b[28]) | static_cast<uint8_t>(b[29]) << 8;
    if (w <= 0 || h == 0 || (bits != 24 && bits != 32)) return;
    bool bottomUp = h > 0;
    h = std::abs(h);
    size_t stride = (static_cast<size_t>(w) * (bits / 8) + 3) & ~size_t{3};
    if (b.size() < offset + stride * h) return;
    pixels_.resize(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
      size_t row = offset + stride * static_cast<size_t>(bottomUp ? h - 1 - y : y);
      for (int x = 0; x < w; ++x) {
        size_t p = row + static_cast<size_t>(x) * (bits / 8);
        pixels_[static_cast<size_t>(y) * w + x] =
            RGB(static_cast<uint8_t>(b[p + 2]), static_cast<uint8_t>(b[p + 1]), static_cast<uint8_t>(b[p]));
      }
    }
    width_ = w;
    height_ = h;
  }

  POINT origin_{};
  int width_ = 0, height_ = 0;
  std::vector<COLORREF> pixels_;
};

int ColourDistance(COLORREF a, COLORREF b) {
  return std::abs(GetRValue(a) - GetRValue(b)) + std::abs(GetGValue(a) - GetGValue(b)) +
         std::abs(GetBValue(a) - GetBValue(b));
}

// Where the text's pixels lie in a control, found against its most common
// colour (the background).
struct Ink {
  bool any = false;
  RECT box{};  // in the control's client coordinates
};

Ink InkIn(const ScreenPixels& px, const RECT& clientOnScreen) {
  std::map<COLORREF, int> counts;
  for (int y = clientOnScreen.top; y < clientOnScreen.bottom; ++y)
    for (int x = clientOnScreen.left; x < clientOnScreen.right; ++x) ++counts[px.At(x, y)];
  COLORREF background = CLR_INVALID;
  int most = 0;
  for (const auto& [c, n] : counts)
    if (n > most) most = n, background = c;
  Ink ink;
  for (int y = clientOnScreen.top; y < clientOnScreen.bottom; ++y)
    for (int x = clientOnScreen.left; x < clientOnScreen.right; ++x) {
      if (ColourDistance(px.At(x, y), background) < 192) continue;
      int cx = x - clientOnScreen.left, cy = y - clientOnScreen.top;
      if (!ink.any) ink.box = {cx, cy, cx + 1, cy + 1};
      ink.box.left = std::min<LONG>(ink.box.left, cx);
      ink.box.top = std::min<LONG>(ink.box.top, cy);
      ink.box.right = std::max<LONG>(ink.box.right, cx + 1);
      ink.box.bottom = std::max<LONG>(ink.box.bottom, cy + 1);
      ink.any = true;
    }
  return ink;
}

// ---------------------------------------------------------------- text measure

struct TextSize {
  int width = 0, lineHeight = 0;
};

// The caption's size on one line in `font` at `dpi`, as the system would
// draw it (an ampersand marks the access key and takes no room).
TextSize Measure(const std::string& text, const FontFace& font, int dpi) {
  TextSize size;
  HDC dc = CreateCompatibleDC(nullptr);
  HFONT f = CreateFontA(-static_cast<int>(std::lround(font.points * dpi / 72.0)), 0, 0, 0,
                        font.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                        OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                        DEFAULT_PITCH | FF_DONTCARE, font.face);
  HGDIOBJ old = SelectObject(dc, f);
  RECT r = {0, 0, 0, 0};
  DrawTextA(dc, text.c_str(), -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_LEFT);
  TEXTMETRICA tm = {};
  GetTextMetricsA(dc, &tm);
  size.width = r.right - r.left;
  size.lineHeight = tm.tmHeight;
  SelectObject(dc, old);
  DeleteObject(f);
  DeleteDC(dc);
  return size;
}

// ---------------------------------------------------------------- the checks

// A push button's edge (1 or 2 pixels) and its focus frame (3 pixels in)
// lie within this many pixels of its sides.
constexpr int kButtonInset = 5;

// The part of a control's client area (on the screen) that no sibling
// overlaps: a neighbour laid over an edge band takes that band away, so a
// caption must fit what is left and its ink is looked for only there.
RECT UncoveredClient(HWND control) {
  RECT room = ClientRectOnScreen(control);
  for (HWND other : DirectChildren(GetParent(control))) {
    if (other == control || !IsWindowVisible(other)) continue;
    RECT o = {}, overlap = {};
    GetWindowRect(other, &o);
    if (!IntersectRect(&overlap, &room, &o)) continue;
    // Keep the largest part: below, above, right of or left of the neighbour.
    RECT pieces[] = {{room.left, room.top, room.right, o.top}, {room.left, o.bottom, room.right, room.bottom},
                    {room.left, room.top, o.left, room.bottom}, {o.right, room.top, room.right, room.bottom}};
    RECT best = {room.left, room.top, room.left, room.top};
    auto area = [](const RECT& r) {
      return r.right > r.left && r.bottom > r.top ? (r.right - r.left) * (r.bottom - r.top) : 0;
    };
    for (const RECT& p : pieces)
      if (area(p) > area(best)) best = p;
    room = best;
  }
  return room;
}

// Each caption of `table`: found by its text among `parent`'s children, at
// its place, on one line within its box by measure and by the screenshot.
void CheckCaptions(const std::string& where, HWND parent, const Caption* table, size_t count,
                   const ScreenPixels& px, int dpi, bool button) {
  for (size_t i = 0; i < count; ++i) {
    const Caption& c = table[i];
    std::string name = where + " \"" + c.text + "\"";
    HWND found = nullptr;
    for (HWND child : DirectChildren(parent)) {
      std::string text = TextOf(child);
      if (c.prefix ? text.rfind(c.text, 0) == 0 && text.size() > std::string(c.text).size()
                   : text == c.text)
        found = child;
    }
    if (!Check(name + " is there", found != nullptr, "no child reads it")) continue;
    std::string text = TextOf(found);
    RECT r = RectInParent(found);
    RECT client = {};
    GetClientRect(found, &client);
    TextSize size = Measure(text, *c.font, dpi);
    if (c.sizedToText) {
      // Its right edge and top are declared; its size is the text's.
      double right = Px(c.place.left + c.place.width, dpi);
      Check(name + " keeps its right edge and top",
            Near(r.right, right) && Near(r.top, Px(c.place.top, dpi)),
            "got " + RectText(r) + ", expected right " + Num(right) + " top " + Num(Px(c.place.top, dpi)));
      Check(name + " is as wide as its text", std::abs((r.right - r.left) - size.width) <= 1,
            "box " + std::to_string(r.right - r.left) + " px, text " + std::to_string(size.width) + " px");
    } else {
      Check(name + " at its place", AtPlace(r, c.place, dpi),
            "got " + RectText(r) + ", expected " + ExpectedText(c.place, dpi));
    }
    // A button draws its caption inside its edge and its focus frame.
    RECT onScreen = UncoveredClient(found);
    if (button) InflateRect(&onScreen, -kButtonInset, -kButtonInset);
    RECT whole = ClientRectOnScreen(found);
    if (!button && !EqualRect(&onScreen, &whole))
      Note(name + ": a neighbour covers part of it; " + std::to_string(onScreen.right - onScreen.left) +
           "x" + std::to_string(onScreen.bottom - onScreen.top) + " of " + RectText(client) + " left");
    int room = onScreen.right - onScreen.left, height = onScreen.bottom - onScreen.top;
    Check(name + " fits its box on one line (" + std::string(c.font->face) + ")",
          size.width <= room && size.lineHeight <= height,
          "text " + std::to_string(size.width) + "x" + std::to_string(size.lineHeight) + " px, room " +
              std::to_string(room) + "x" + std::to_string(height) + " px");
    if (!px.Ok()) continue;
    Ink ink = InkIn(px, onScreen);
    if (!Check(name + " is drawn", ink.any, "no text pixels in " + RectText(onScreen))) continue;
    std::string inkText = "ink " + RectText(ink.box) + " in a " +
                          std::to_string(onScreen.right - onScreen.left) + "x" +
                          std::to_string(onScreen.bottom - onScreen.top) + " box; text " +
                          std::to_string(size.width) + "x" + std::to_string(size.lineHeight);
    // One line: the ink is no taller than a line; not cut: no wider than
    // the measured text, and not so much narrower that a part is missing
    // (a glyph's side bearings leave a few pixels blank).
    int inkWidth = ink.box.right - ink.box.left;
    Check(name + " shows on one line", ink.box.bottom - ink.box.top <= size.lineHeight, inkText);
    Check(name + " shows whole, in the measured font",
          inkWidth <= size.width + 1 && inkWidth >= size.width - 2 - size.lineHeight / 4, inkText);
  }
}

// The edit boxes and the list: each at its place (kForm1Controls).
void CheckMainControls(HWND main, int dpi) {
  for (const auto& c : kForm1Controls) {
    Place p = {c.left, c.top, c.width, c.height};
    HWND found = nullptr;
    RECT nearest = {};
    for (HWND child : ChildrenOf(main, c.windowClass)) {
      RECT r = RectInParent(child);
      if (AtPlace(r, p, dpi)) found = child;
      if (std::abs(r.top - Px(c.top, dpi)) <= 2 && std::abs(r.left - Px(c.left, dpi)) <= 2) nearest = r;
    }
    Check(std::string(c.name) + " at its place", found != nullptr,
          std::string(c.windowClass) + " expected at " + ExpectedText(p, dpi) +
              (nearest.right ? ", the one there is " + RectText(nearest) : ", none there"));
  }
}

void CheckClient(const std::string& what, HWND w, const Place& p, bool corner, int dpi) {
  RECT client = {};
  GetClientRect(w, &client);
  Check(what + "'s client area is its declared size",
        Near(client.right, Px(p.width, dpi)) && Near(client.bottom, Px(p.height, dpi)),
        "got " + std::to_string(client.right) + "x" + std::to_string(client.bottom) + ", expected " +
            Num(Px(p.width, dpi)) + "x" + Num(Px(p.height, dpi)));
  if (corner) {
    RECT s = ClientRectOnScreen(w);
    Check(what + "'s client corner at its place on the screen",
          Near(s.left, Px(p.left, dpi)) && Near(s.top, Px(p.top, dpi)),
          "got " + std::to_string(s.left) + "," + std::to_string(s.top) + ", expected " +
              Num(Px(p.left, dpi)) + "," + Num(Px(p.top, dpi)));
  }
  RECT window = {};
  GetWindowRect(w, &window);
  Note(what + ": client " + std::to_string(client.right) + "x" + std::to_string(client.bottom) +
       ", window " + RectText(window));
  Check(what + " fits on the desktop", Inside(window, Desktop()),
        "window " + RectText(window) + ", desktop " + RectText(Desktop()));
}

// The share of pixels of `shown` (a screen rectangle) that match `expected`
// (the same size, top row first) within a small colour distance.
double Match(const ScreenPixels& px, const RECT& shown, const std::vector<COLORREF>& expected,
             int rowFrom, int rowTo, int colFrom, int colTo) {
  int w = shown.right - shown.left;
  int same = 0, all = 0;
  for (int y = rowFrom; y < rowTo; ++y)
    for (int x = colFrom; x < colTo; ++x) {
      ++all;
      if (ColourDistance(px.At(shown.left + x, shown.top + y), expected[static_cast<size_t>(y) * w + x]) <= 48)
        ++same;
    }
  return all ? static_cast<double>(same) / all : 0.0;
}

// Draws into a 32-bit top-down picture of w x h filled with `background`.
template <typename Paint>
std::vector<COLORREF> Render(int w, int h, COLORREF background, Paint paint) {
  BITMAPINFO bi = {};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP dib = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  std::vector<COLORREF> out;
  if (!dib) {
    DeleteDC(dc);
    return out;
  }
  HGDIOBJ old = SelectObject(dc, dib);
  HBRUSH brush = CreateSolidBrush(background);
  RECT all = {0, 0, w, h};
  FillRect(dc, &all, brush);
  DeleteObject(brush);
  paint(dc);
  GdiFlush();
  const auto* p = static_cast<const uint32_t*>(bits);
  out.resize(static_cast<size_t>(w) * h);
  for (size_t i = 0; i < out.size(); ++i) out[i] = RGB((p[i] >> 16) & 0xFF, (p[i] >> 8) & 0xFF, p[i] & 0xFF);
  SelectObject(dc, old);
  DeleteObject(dib);
  DeleteDC(dc);
  return out;
}

// The program's first bitmap and first icon, read from its file as any
// resource viewer reads them.
BOOL CALLBACK FirstName(HMODULE, LPCSTR, LPSTR name, LONG_PTR out) {
  auto* s = reinterpret_cast<std::string*>(out);
  if (IS_INTRESOURCE(name)) {
    s->assign(1, '#');
    s->append(std::to_string(reinterpret_cast<UINT_PTR>(name)));
  } else {
    s->assign(name);
  }
  return FALSE;
}

HBITMAP LoadLogo() {
  HMODULE exe = LoadLibraryExA(Opt().exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (!exe) return nullptr;
  std::string name;
  EnumResourceNamesA(exe, MAKEINTRESOURCEA(2) /* RT_BITMAP */, FirstName, reinterpret_cast<LONG_PTR>(&name));
  HBITMAP bitmap = nullptr;
  if (!name.empty())
    bitmap = static_cast<HBITMAP>(LoadImageA(exe, name.c_str(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  FreeLibrary(exe);
  return bitmap;
}

HICON LoadIcon32() {
  HICON icon = nullptr;
  UINT id = 0;
  if (PrivateExtractIconsA(Opt().exe.c_str(), 0, kIconPixels, kIconPixels, &icon, &id, 1, 0) != 1)
    return nullptr;
  return icon;
}

// The logo box shows the whole bitmap stretched to it: compared with the
// bitmap stretched here the same way, pixel by pixel, and its outer rows
// and columns on their own (where a cut would show).
void CheckLogo(HWND logo, const ScreenPixels& px) {
  HBITMAP bitmap = LoadLogo();
  if (!Check("the program carries a logo bitmap", bitmap != nullptr)) return;
  BITMAP info = {};
  GetObjectA(bitmap, sizeof info, &info);
  RECT shown = ClientRectOnScreen(logo);
  int w = shown.right - shown.left, h = shown.bottom - shown.top;
  COLORREF bg = px.At(shown.left, shown.top);
  std::vector<COLORREF> expected = Render(w, h, bg, [&](HDC dc) {
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(source, bitmap);
    SetStretchBltMode(dc, HALFTONE);
    SetBrushOrgEx(dc, 0, 0, nullptr);
    StretchBlt(dc, 0, 0, w, h, source, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
    SelectObject(source, old);
    DeleteDC(source);
  });
  DeleteObject(bitmap);
  if (expected.empty() || w < 8 || h < 8) {
    Check("the logo can be compared", false, "box " + RectText(shown));
    return;
  }
  double all = Match(px, shown, expected, 0, h, 0, w);
  double top = Match(px, shown, expected, 0, 3, 0, w), bottom = Match(px, shown, expected, h - 3, h, 0, w);
  double left = Match(px, shown, expected, 0, h, 0, 3), right = Match(px, shown, expected, 0, h, w - 3, w);
  std::string detail = std::to_string(info.bmWidth) + "x" + std::to_string(info.bmHeight) +
                       " bitmap in a " + std::to_string(w) + "x" + std::to_string(h) +
                       " box; matching share: all " + Num(all * 100) + "%, top " + Num(top * 100) +
                       "%, bottom " + Num(bottom * 100) + "%, left " + Num(left * 100) +
                       "%, right " + Num(right * 100) + "%";
  Note("logo: " + detail);
  Check("the logo shows whole, stretched to its box",
        all >= 0.97 && top >= 0.9 && bottom >= 0.9 && left >= 0.9 && right >= 0.9, detail);
}

// The About box's icon: a box of the picture's size at its corner, drawn
// pixel for pixel as the icon's 32 x 32 image.
void CheckIcon(HWND about, const ScreenPixels& px, int dpi) {
  HWND icon = nullptr;
  for (HWND c : DirectChildren(about)) {
    RECT r = RectInParent(c);
    if (Near(r.left, Px(kAboutIcon.left, dpi)) && Near(r.top, Px(kAboutIcon.top, dpi)) && TextOf(c).empty())
      icon = c;
  }
  if (!Check("the icon's box is at its corner", icon != nullptr,
             "nothing at " + Num(Px(kAboutIcon.left, dpi)) + "," + Num(Px(kAboutIcon.top, dpi))))
    return;
  RECT r = RectInParent(icon);
  RECT client = {};
  GetClientRect(about, &client);
  // The program asks for the 32 x 32 image (the file has no larger one) and
  // sizes the box to it, so it stays 32 x 32 at every density: whole and
  // sharp, though smaller beside text that grew.
  CheckEq("the icon's box is the picture's size", RectText(r).substr(RectText(r).find(' ') + 1),
          std::to_string(kIconPixels) + "x" + std::to_string(kIconPixels));
  Check("the icon's box lies inside the About box", Inside(r, client), RectText(r));
  HICON picture = LoadIcon32();
  if (!Check("the program carries a 32 x 32 icon", picture != nullptr)) return;
  RECT shown = ClientRectOnScreen(icon);
  shown.right = shown.left + kIconPixels;
  shown.bottom = shown.top + kIconPixels;
  // The background as the About box shows it, just right of the icon.
  COLORREF bg = px.At(shown.right + 2, shown.top + 2);
  std::vector<COLORREF> expected = Render(kIconPixels, kIconPixels, bg, [&](HDC dc) {
    DrawIconEx(dc, 0, 0, picture, kIconPixels, kIconPixels, 0, nullptr, DI_NORMAL);
  });
  DestroyIcon(picture);
  double all = Match(px, shown, expected, 0, kIconPixels, 0, kIconPixels);
  double edges = std::min({Match(px, shown, expected, 0, 2, 0, kIconPixels),
                           Match(px, shown, expected, kIconPixels - 2, kIconPixels, 0, kIconPixels),
                           Match(px, shown, expected, 0, kIconPixels, 0, 2),
                           Match(px, shown, expected, 0, kIconPixels, kIconPixels - 2, kIconPixels)});
  Check("the icon is drawn whole", all >= 0.98 && edges >= 0.95,
        "matching share " + Num(all * 100) + "%, worst edge " + Num(edges * 100) + "%");
}

// ---------------------------------------------------------------- the windows

HWND VisibleSplash(DWORD pid) {
  for (HWND w : FindTopLevel(pid, "", "", true))
    if ((GetWindowLongA(w, GWL_STYLE) & WS_CAPTION) != WS_CAPTION) return w;
  return nullptr;
}

HWND VisibleMain(DWORD pid) {
  for (HWND w : FindTopLevel(pid, "", "Vantorix", true))
    if (!ChildrenOf(w, "ListBox").empty()) return w;
  return nullptr;
}

void CheckSplash(HWND splash, HANDLE process, int dpi) {
  CheckClient("the splash", splash, kSplashClient, false, dpi);
  RECT window = {};
  GetWindowRect(splash, &window);
  ScreenPixels px = ScreenPixels::Settled("splash_" + std::to_string(dpi) + "dpi", window, process);
  Check("the splash was still up for its screenshot", IsWindowVisible(splash) != FALSE);
  Check("screenshot of the splash read", px.Ok());
  HWND frame = ChildAt(splash, kSplashFrame, dpi);
  if (!Check("the splash's frame at its place", frame != nullptr,
             "expected " + ExpectedText(kSplashFrame, dpi)))
    return;
  HWND logo = ChildAt(frame, kSplashLogo, dpi);
  RECT frameClient = {};
  GetClientRect(frame, &frameClient);
  if (Check("the logo's box at its place in the frame", logo != nullptr,
            "expected " + ExpectedText(kSplashLogo, dpi))) {
    Check("the logo's box lies inside the frame", Inside(RectInParent(logo), frameClient),
          RectText(RectInParent(logo)) + " in " + RectText(frameClient));
    if (px.Ok()) CheckLogo(logo, px);
  }
  CheckCaptions("splash", frame, kSplashLabels, std::size(kSplashLabels), px, dpi, false);
}

void CheckMain(HWND main, HANDLE process, int dpi) {
  CheckClient("the main window", main,
              {kForm1ClientLeft, kForm1ClientTop, kForm1ClientWidth, kForm1ClientHeight}, true, dpi);
  CheckMainControls(main, dpi);
  RECT window = {};
  GetWindowRect(main, &window);
  ScreenPixels px = ScreenPixels::Settled("main_window_" + std::to_string(dpi) + "dpi", window, process);
  Check("screenshot of the main window read", px.Ok());
  CheckCaptions("main window", main, kMainLabels, std::size(kMainLabels), px, dpi, false);
}

HWND OpenAbout(HWND main, DWORD pid) {
  if (!SendKeys(main, "alt+h")) return nullptr;
  if (!WaitTopLevel(pid, "#32768", "", true, 3000)) return nullptr;
  RunUnix("xdotool key Return", 5000);
  return WaitTopLevel(pid, "", kAboutTitle, true, 3000);
}

void CheckAbout(HWND main, const Process& app, int dpi) {
  HANDLE process = app.Handle();
  HWND about = OpenAbout(main, app.Pid());
  if (!Check("Help > About opens the About box", about != nullptr)) return;
  CheckClient("the About box", about, kAboutClient, true, dpi);
  RECT window = {};
  GetWindowRect(about, &window);
  ScreenPixels px = ScreenPixels::Settled("about_" + std::to_string(dpi) + "dpi", window, process);
  Check("screenshot of the About box read", px.Ok());
  CheckCaptions("About box", about, kAboutLabels, std::size(kAboutLabels), px, dpi, false);
  CheckCaptions("About box", about, kAboutButtons, std::size(kAboutButtons), px, dpi, true);
  if (px.Ok()) CheckIcon(about, px, dpi);
  SendKeys(about, "Escape");
  Check("Escape closes the About box", WaitFor([&] { return !IsWindow(about) || !IsWindowVisible(about); }, 3000));
  Check("the main window comes back", WaitFor([&] { return IsWindowVisible(main) != FALSE; }, 3000));
}

// The tray icon's messages reach the window as WM_MOUSEMOVE whose x is the
// mouse message, as the shell sends them; the program reads that x in twips
// and must divide by this screen's twips per pixel to get it back.
void TrayMessage(HWND main, int mouseMessage) {
  DWORD_PTR result = 0;
  SendMessageTimeoutA(main, WM_MOUSEMOVE, 0, MAKELPARAM(mouseMessage, 0), SMTO_ABORTIFHUNG, 5000, &result);
}

void CheckTray(HWND main, int dpi) {
  PostMessageA(main, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  if (!Check("minimizing sends the window to the tray", WaitFor([&] { return !IsWindowVisible(main); }, 3000)))
    return;
  std::string tpp = Num(1440.0 / dpi);
  TrayMessage(main, WM_LBUTTONDOWN);
  Check("513 (left press) at " + tpp + " twips per pixel leaves it hidden", !IsWindowVisible(main));
  TrayMessage(main, WM_LBUTTONDBLCLK);
  Check("515 (double click) at " + tpp + " twips per pixel brings it back",
        WaitFor([&] { return IsWindowVisible(main) && !IsIconic(main); }, 3000));
  RECT client = {};
  GetClientRect(main, &client);
  Check("it comes back at its size",
        Near(client.right, Px(kForm1ClientWidth, dpi)) && Near(client.bottom, Px(kForm1ClientHeight, dpi)),
        std::to_string(client.right) + "x" + std::to_string(client.bottom));
}

// ---------------------------------------------------------------- one density

void RunDensity(const Density& row) {
  const int dpi = row.dpi;
  ScreenDensity density(dpi);
  Require("LogPixels set to " + std::to_string(dpi), density.Set() && ReadLogPixels() == DWORD(dpi),
          "reads " + std::to_string(ReadLogPixels()));
  // A window to show in the list, so the screenshot shows a real row.
  Target target = Target::Launch();
  target.Open("E2E Scaling");

  Require("vantorix.exe exists", GetFileAttributesA(Opt().exe.c_str()) != INVALID_FILE_ATTRIBUTES,
          "not built: " + Opt().exe);
  std::string error;
  Process app = Process::Start(Opt().exe, "", &error);
  Require("vantorix.exe starts", bool(app), error);
  DWORD pid = app.Pid();

  // The splash closes by itself after 3 s: measured at once.
  HWND splash = nullptr;
  WaitFor([&] { return (splash = VisibleSplash(pid)) != nullptr; }, 10000);
  Require("the splash appears", splash != nullptr);
  CheckSplash(splash, app.Handle(), dpi);

  HWND main = nullptr;
  WaitFor(
      [&] {
        if ((main = VisibleMain(pid)) != nullptr) return true;
        if (HWND s = VisibleSplash(pid)) PostMessageA(s, WM_CHAR, 'q', 1);
        return !app.Running();
      },
      10000);
  Require("the main window appears", main != nullptr);
  HWND list = ChildrenOf(main, "ListBox").front();
  CheckMain(main, app.Handle(), dpi);

  if (dpi == 144) {
    // The picture for docs/: a row selected, so the details are filled.
    WaitFor([&] { return ListTexts(list).size() > 0; }, 3000);
    int row = -1;
    auto titles = ListTexts(list);
    for (size_t i = 0; i < titles.size(); ++i)
      if (titles[i] == "E2E Scaling") row = static_cast<int>(i);
    if (row >= 0 && ClickAt(ListRowPoint(list, row), 1))
      WaitFor([&] { return ListCurSel(list) == row; }, 3000);
    ParkPointer();
    std::string shot = Screenshot("main_window_144dpi", main);
    if (Check("screenshot of the main window at 144 DPI saved", !shot.empty())) Note("saved " + shot);
  }

  CheckAbout(main, app, dpi);
  CheckTray(main, dpi);
  // Closing the window ends the program as File > Exit does. (Keys typed
  // after a restore from the tray are lost under Wine at every density, so
  // the end is asked for by the close, not by Ctrl+X.)
  PostMessageA(main, WM_CLOSE, 0, 0);
  Check("closing the main window ends the program", app.WaitEnd(5000));
}

template <size_t Row>
void RunRow() {
  RunDensity(kDensities[Row]);
}

[[maybe_unused]] const int kRegistered[] = {
    RegisterScenario(kDensities[0].scenario, &RunRow<0>),
    RegisterScenario(kDensities[1].scenario, &RunRow<1>),
    RegisterScenario(kDensities[2].scenario, &RunRow<2>),
    RegisterScenario(kDensities[3].scenario, &RunRow<3>),
};
static_assert(std::size(kDensities) == 4, "one registration per row");

}  // namespace
}  // namespace e2e
