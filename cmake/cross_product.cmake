# The product: vantorix.exe with its resources.
vx_glob(win32_srcs ${PROJECT_SOURCE_DIR}/platform/win32/*.cpp)
if(EXISTS ${PROJECT_SOURCE_DIR}/res/vantorix.rc)
add_executable(vantorix WIN32 ${win32_srcs} ${PROJECT_SOURCE_DIR}/res/vantorix.rc)
  target_link_libraries(vantorix PRIVATE vx_app comctl32 gdi32 user32 shell32 advapi32)
endif()

