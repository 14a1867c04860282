# Cross build for 64-bit Windows with Debian's mingw-w64 (the -posix thread
# variant, for std::thread and std::mutex). The programs are linked
# statically, so an .exe needs no DLL beside it, and use the wide (Unicode)
# entry points. Tests run under Wine (CMAKE_CROSSCOMPILING_EMULATOR, set by CMakeLists.txt).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VHX_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VHX_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VHX_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${VHX_MINGW}-windres)
set(CMAKE_AR ${VHX_MINGW}-ar)
set(CMAKE_RANLIB ${VHX_MINGW}-ranlib)

set(CMAKE_FIND_ROOT_PATH /usr/${VHX_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Windows 7 and later; the wide API without the narrow macros.
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# The programs' own entry points are the wide ones (wmain, wWinMain, linked
# with -municode: vhx_unicode_entry in CMakeLists.txt).

