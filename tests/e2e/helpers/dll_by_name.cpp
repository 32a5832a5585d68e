// Loads the DLL named on its command line by name alone, as any program
// does that trusts the default search order, and ends: exit code 0 when it
// was loaded, 1 when not. The planted-DLL scenario runs it from the folder
// where it planted the DLL, to show that there a load by name finds the
// planted file.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
  return LoadLibraryA(commandLine) != nullptr ? 0 : 1;
}
