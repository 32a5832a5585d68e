# The end-to-end bench: a driver and a target helper, plus small helpers
# (tests/e2e/helpers/<name>.cpp each become <name>.exe).
vx_glob(driver_srcs ${PROJECT_SOURCE_DIR}/tests/e2e/driver/*.cpp)
if(driver_srcs)
  add_executable(e2e_driver ${driver_srcs})
  target_include_directories(e2e_driver PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(e2e_driver PRIVATE user32 gdi32 shell32 advapi32 psapi)
endif()
vx_glob(target_srcs ${PROJECT_SOURCE_DIR}/tests/e2e/target/*.cpp)
if(target_srcs)
  add_executable(e2e_target WIN32 ${target_srcs})
  target_include_directories(e2e_target PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(e2e_target PRIVATE user32 gdi32 shell32)
endif()
vx_glob(helper_srcs ${PROJECT_SOURCE_DIR}/tests/e2e/helpers/*.cpp)
foreach(src ${helper_srcs})
  get_filename_component(name ${src} NAME_WE)
  add_executable(${name} WIN32 ${src})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE user32 gdi32 shell32)
endforeach()
# Benchmarks: bench/win32/<name>.cpp each become <name>.exe (console). They
# time the program's own code against the real system, so they link the
# portable libraries and the real Windows services of platform/win32.
vx_glob(bench_srcs ${PROJECT_SOURCE_DIR}/bench/win32/*.cpp)
set(bench_win32_srcs
  ${PROJECT_SOURCE_DIR}/platform/win32/win32_windows_api.cpp)
foreach(src ${bench_srcs})
  get_filename_component(name ${src} NAME_WE)
  add_executable(${name} ${src} ${bench_win32_srcs})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE vx_app user32 gdi32 shell32 advapi32 psapi)
endforeach()
