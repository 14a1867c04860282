# The window tests of the Windows build: one program per file of tests/win/,
# with the window program's resources compiled in, run under Wine on a
# private X display (cmake/wine-display-run.sh). They share one prefix and
# one display, so they run one at a time (resource lock "windisplay"). Each
# test that shows a window leaves a PNG in screenshots/ of the build folder.
set(VHX_SCREENSHOT_DIR ${CMAKE_BINARY_DIR}/screenshots)
file(MAKE_DIRECTORY ${VHX_SCREENSHOT_DIR})
string(REPLACE "/" "\\\\" vhx_screenshot_dir_win "Z:${VHX_SCREENSHOT_DIR}")

file(GLOB win_support_srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/win/support/*.cpp)
add_library(vantro_wintestsupport STATIC ${win_support_srcs} ${vhx_empty_cpp})
target_include_directories(vantro_wintestsupport PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(vantro_wintestsupport PUBLIC vantro_ui GTest::gtest)

file(GLOB win_test_srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/win/*.cpp)
foreach(src IN LISTS win_test_srcs)
    get_filename_component(stem ${src} NAME_WE)
    set(name tests_win_${stem})
    add_executable(${name} ${src})
    target_link_libraries(${name} PRIVATE vantro_wintestsupport vantro_hostsupport vantro_testsupport
                          vantro_demohost
                          GTest::gtest GTest::gtest_main)
    vhx_add_window_resources(${name})
    add_test(NAME ${name}
             COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/cmake/wine-display-run.sh $<TARGET_FILE:${name}>)
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "VHX_SOURCE_DIR=${vhx_test_source_dir};VHX_SCREENSHOT_DIR=${vhx_screenshot_dir_win}"
        RESOURCE_LOCK windisplay TIMEOUT 240)
endforeach()
# The program tests switch a host and start the stand-in host: the running
# check sees every process of the prefix, as in the app tests.
add_dependencies(tests_win_ProgramTest vhx_standin_host)
set_tests_properties(tests_win_ProgramTest PROPERTIES RESOURCE_LOCK "windisplay;hostprocesses")
# VantroHX.exe itself, started as its own process beside vantrohx.exe.
add_dependencies(tests_win_ProgramProcessTest VantroHX vantrohx)
set_tests_properties(tests_win_ProgramProcessTest PROPERTIES RESOURCE_LOCK "windisplay;hostprocesses")

# `./vhx demo` on a display: VantroHX.exe comes up on a fresh demo host on the
# run's display and is closed a second later (DISPLAY, WINEPREFIX: the run's).
add_test(NAME window_demo
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tools/window-demo.sh ${CMAKE_BINARY_DIR})
set_tests_properties(window_demo PROPERTIES
    ENVIRONMENT "VHX_DEMO_EXIT_AFTER=1" RESOURCE_LOCK "windisplay;hostprocesses" TIMEOUT 240)

# The window benchmark (not a test: run it by hand, results in bench/RESULTS.md).
add_executable(vantro_bench_win ${CMAKE_CURRENT_SOURCE_DIR}/bench/win/PropertiesBench.cpp)
target_link_libraries(vantro_bench_win PRIVATE vantro_ui vantro_hostsupport vantro_testsupport)
vhx_add_window_resources(vantro_bench_win)

# The window program's start against the command line's on large hosts (not a
# test: `./vhx bench --windows` runs it, results in bench/RESULTS.md).
add_executable(vantro_bench_winstart ${CMAKE_CURRENT_SOURCE_DIR}/bench/win/StartBench.cpp)
target_include_directories(vantro_bench_winstart PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
# Its floor: the least program that shows a window with a filled list, plain
# and with the window program's manifest.
add_executable(vantro_bench_barewindow WIN32 ${CMAKE_CURRENT_SOURCE_DIR}/bench/win/BareWindow.cpp)
vhx_unicode_entry(vantro_bench_barewindow)
add_executable(vantro_bench_barewindow_themed WIN32
               ${CMAKE_CURRENT_SOURCE_DIR}/bench/win/BareWindow.cpp
               ${CMAKE_CURRENT_SOURCE_DIR}/bench/win/BareWindowThemed.rc)
target_include_directories(vantro_bench_barewindow_themed PRIVATE ${VHX_GENERATED_DIR})
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/bench/win/BareWindowThemed.rc PROPERTIES
                            OBJECT_DEPENDS ${VHX_GENERATED_DIR}/VantroHX.manifest)
vhx_unicode_entry(vantro_bench_barewindow_themed)

# The floor of the first read (`./vhx bench --wine-read`): the walk and one
# opening, read and closing a file, nothing more.
add_executable(vantro_bench_readfloor ${CMAKE_CURRENT_SOURCE_DIR}/bench/win/ReadFloor.cpp)
vhx_unicode_entry(vantro_bench_readfloor)
