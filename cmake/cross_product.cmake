# The Win32 side of the platform seams, as a library the product, the
# benchmarks and any Win32 test program link.
vx_library(vx_win32 ${PROJECT_SOURCE_DIR}/platform/win32/*.cpp)
target_link_libraries(vx_win32 PUBLIC vx_platform comctl32 gdi32 user32 shell32 advapi32)

# The version lives in app/app_info.h; the manifest's assembly identity
# cannot include a header, so it is checked against it here (and again
# whenever either file changes).
set(vx_info ${PROJECT_SOURCE_DIR}/app/app_info.h)
set(vx_manifest ${PROJECT_SOURCE_DIR}/res/vantorix.manifest)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${vx_info} ${vx_manifest})
file(READ ${vx_info} vx_info_text)
foreach(part MAJOR MINOR REVISION)
  string(REGEX MATCH "#define VANTORIX_VERSION_${part} ([0-9]+)" _ "${vx_info_text}")
  set(vx_${part} ${CMAKE_MATCH_1})
endforeach()
string(REGEX MATCH "#define VANTORIX_VERSION_TEXT \"([^\"]*)\"" _ "${vx_info_text}")
set(vx_version_text ${CMAKE_MATCH_1})
file(READ ${vx_manifest} vx_manifest_text)
string(REGEX MATCH "name=\"Vantorix\" version=\"([0-9.]+)\"" _ "${vx_manifest_text}")
set(vx_manifest_version ${CMAKE_MATCH_1})
if(NOT vx_version_text STREQUAL "${vx_MAJOR}.${vx_MINOR}.${vx_REVISION}" OR
   NOT vx_manifest_version STREQUAL "${vx_MAJOR}.${vx_MINOR}.${vx_REVISION}.0")
  message(FATAL_ERROR "version mismatch: app_info.h says ${vx_MAJOR}.${vx_MINOR}.${vx_REVISION} "
                      "(text \"${vx_version_text}\"), the manifest says \"${vx_manifest_version}\"")
endif()

# The product: vantorix.exe with its resources (icon, logo, version block,
# manifest), a GUI program (-mwindows) on the static runtime. Its entry
# point in winmain/ is where the program is put together: the one place
# that knows both the program and the real seams.
add_executable(vantorix WIN32 ${PROJECT_SOURCE_DIR}/winmain/win_main.cpp
                              ${PROJECT_SOURCE_DIR}/res/vantorix.rc)
target_link_libraries(vantorix PRIVATE vx_app vx_win32)
target_link_options(vantorix PRIVATE -mwindows)
set_source_files_properties(${PROJECT_SOURCE_DIR}/res/vantorix.rc PROPERTIES
  OBJECT_DEPENDS "${PROJECT_SOURCE_DIR}/res/vantorix.ico;${PROJECT_SOURCE_DIR}/res/logo.bmp;${PROJECT_SOURCE_DIR}/res/vantorix.manifest;${PROJECT_SOURCE_DIR}/app/app_info.h;${PROJECT_SOURCE_DIR}/res/resource_ids.h")
