# How the Windows programs of the tree are linked, in one place.
#
#   quendrel_windows_program(<target> [GUI] [STRIP | RELEASE] [GTEST_MAIN])
#
# Every program has a Unicode entry (wmain or wWinMain) and is linked statically, so it needs no
# DLL of the compiler's under Wine or on a user's machine. GUI: no console of its own, as the
# launcher. STRIP: no symbols. RELEASE: the launcher's image, stripped, without unused sections
# and without a time stamp, so that the same sources give the same bytes. GTEST_MAIN: a test
# program whose main() comes from gtest_main, so its entry is the narrow one.
function(quendrel_windows_program target)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "GUI;STRIP;RELEASE;GTEST_MAIN" "" "")
  set(flags)
  if(NOT ARG_GTEST_MAIN)
    list(APPEND flags -municode)
  endif()
  list(APPEND flags -static)
  if(ARG_GUI)
    list(APPEND flags -mwindows)
  endif()
  if(ARG_STRIP OR ARG_RELEASE)
    list(APPEND flags -s)
  endif()
  if(ARG_RELEASE)
    list(APPEND flags -Wl,--gc-sections -Wl,--no-insert-timestamp)
  endif()
  target_compile_definitions(${target} PRIVATE UNICODE _UNICODE)
  target_link_options(${target} PRIVATE ${flags})
endfunction()
