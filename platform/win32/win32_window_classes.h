// The window classes of the run time: the forms', the frame's and the
// picture box's, whose windows are window objects, and the hidden owner's.
#pragma once

#include <windows.h>

namespace platform::win32 {

inline constexpr char kFormClass[] = "VantorixForm";
inline constexpr char kFrameClass[] = "VantorixFrame";
inline constexpr char kPictureClass[] = "VantorixPicture";
inline constexpr char kOwnerClass[] = "VantorixOwner";

// Registers them all for the program's instance; without them no window of
// the program can be made.
void RegisterWindowClasses(HINSTANCE instance);

}  // namespace platform::win32
