# vantorix_faults.exe: the product built again from the same sources with
# the failable Win32 side of the tests (tests/faults/): every Windows call
# of platform/win32/ and winmain/ whose result matters can be made to fail
# by the environment, and each call is logged with its site. A test build
# only: nothing of it reaches vantorix.exe or the package, which
# scripts/release_check.sh confirms on the stripped executable. Built with
# line information (-g) so that scripts/sweep.sh can name each site's
# file and line (addr2line); no sibling calls, so that a call's return
# address lies in the function that made it.
set(vx_faults_dir ${PROJECT_SOURCE_DIR}/tests/faults)
set(vx_faults_generated ${CMAKE_CURRENT_BINARY_DIR}/faults)

# The renames that send the program's calls to the replacements, one per
# entry of the list of failable calls (an entry starts a line with its macro
# and the call's name); written again whenever the list changes.
set(vx_failable_list ${vx_faults_dir}/win32_failable_calls.h)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${vx_failable_list})
file(STRINGS ${vx_failable_list} vx_failable_entries REGEX "^VX_(FAILABLE|WATCHED)\\(")
set(vx_renames "// Written by the build from tests/faults/win32_failable_calls.h.\n#pragma once\n")
foreach(entry IN LISTS vx_failable_entries)
  if(NOT entry MATCHES "^VX_[A-Z]+\\(([A-Za-z_][A-Za-z0-9_]*),")
    message(FATAL_ERROR "win32_failable_calls.h: no call's name in: ${entry}")
  endif()
  string(APPEND vx_renames "#define ${CMAKE_MATCH_1} VxFailable_${CMAKE_MATCH_1}\n")
endforeach()
file(CONFIGURE OUTPUT ${vx_faults_generated}/win32_failable_renames.h CONTENT "${vx_renames}" @ONLY)

set(vx_faults_flags -g -fno-optimize-sibling-calls -DVX_FAULTS -include ${vx_faults_dir}/win32_faults.h)
# The replacements themselves call the real functions: built apart, without
# the forced header.
add_library(vx_faults_layer STATIC ${vx_faults_dir}/win32_faults.cpp)
target_include_directories(vx_faults_layer PUBLIC ${PROJECT_SOURCE_DIR} ${vx_faults_generated})
target_compile_options(vx_faults_layer PRIVATE -g)
target_link_libraries(vx_faults_layer PUBLIC comctl32 gdi32 user32 shell32 advapi32)
vx_sources(vx_faults_win32_srcs vx_win32_faults ${PROJECT_SOURCE_DIR}/platform/win32/*.cpp)
add_library(vx_win32_faults STATIC ${vx_faults_win32_srcs})
target_include_directories(vx_win32_faults PUBLIC ${PROJECT_SOURCE_DIR})
target_compile_options(vx_win32_faults PRIVATE ${vx_faults_flags})
target_link_libraries(vx_win32_faults PUBLIC vx_platform vx_faults_layer)

add_executable(vantorix_faults WIN32 ${PROJECT_SOURCE_DIR}/winmain/win_main.cpp
                                     ${PROJECT_SOURCE_DIR}/res/vantorix.rc)
target_link_libraries(vantorix_faults PRIVATE vx_app vx_win32_faults)
target_link_options(vantorix_faults PRIVATE -mwindows)
target_compile_options(vantorix_faults PRIVATE $<$<COMPILE_LANGUAGE:CXX>:${vx_faults_flags}>)
