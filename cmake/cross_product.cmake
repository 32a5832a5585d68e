# The Win32 side of the platform seams: everything in platform/win32 but the
# entry point, as a library the product (and any Win32 test program) links.
vx_glob(win32_srcs ${PROJECT_SOURCE_DIR}/platform/win32/*.cpp)
list(FILTER win32_srcs EXCLUDE REGEX "/win_main\\.cpp$")
if(win32_srcs)
  add_library(vx_win32 STATIC ${win32_srcs})
  target_include_directories(vx_win32 PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(vx_win32 PUBLIC vx_platform comctl32 gdi32 user32 shell32 advapi32)
endif()

# The product: vantorix.exe with its resources (icon, logo, version block,
# manifest), a GUI program (-mwindows) on the static runtime.
if(EXISTS ${PROJECT_SOURCE_DIR}/res/vantorix.rc AND TARGET vx_win32)
  add_executable(vantorix WIN32 ${PROJECT_SOURCE_DIR}/platform/win32/win_main.cpp
                                ${PROJECT_SOURCE_DIR}/res/vantorix.rc)
  target_link_libraries(vantorix PRIVATE vx_app vx_win32)
  target_link_options(vantorix PRIVATE -mwindows)
  set_source_files_properties(${PROJECT_SOURCE_DIR}/res/vantorix.rc PROPERTIES
    OBJECT_DEPENDS "${PROJECT_SOURCE_DIR}/res/vantorix.ico;${PROJECT_SOURCE_DIR}/res/logo.bmp;${PROJECT_SOURCE_DIR}/res/vantorix.manifest;${PROJECT_SOURCE_DIR}/app/app_info.h;${PROJECT_SOURCE_DIR}/res/resource_ids.h")
endif()
