# The resources of the window program VantroHX.exe: app/win/VantroHX.rc with the
# numbers of app/resource.h, the pictures under resources/icons and
# resources/bitmaps, the version header and the manifest (both made here from
# the project version), and the manual resources/VantroHX.html that lies
# beside the program, and the set texts of resources/pet.
#
#   vhx_add_window_resources(TARGET)  (Windows build) compiles the script into
#       TARGET and copies the manual beside it.
#   vantro_window_resources            (any build with a mingw-w64 windres) the
#       script compiled and linked into a resource-only DLL, which the tests
#       read with the program's own PE reader.

set(VHX_RESOURCE_SOURCE_DIR ${CMAKE_CURRENT_SOURCE_DIR})

# The version as every part of the program shows it (vantrohx --version, the
# version resource, the About box, the packages): the project version.
set(VHX_VERSION_TEXT "${PROJECT_VERSION}")

set(VHX_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
configure_file(${VHX_RESOURCE_SOURCE_DIR}/app/Version.h.in ${VHX_GENERATED_DIR}/app/Version.h @ONLY)
configure_file(${VHX_RESOURCE_SOURCE_DIR}/app/win/VantroHX.manifest.in
               ${VHX_GENERATED_DIR}/VantroHX.manifest @ONLY)
if(TARGET vantro_resources)
    # Version.h for every program (an interface path: vantro_resources is an
    # interface library in the Windows build).
    target_include_directories(vantro_resources INTERFACE ${VHX_GENERATED_DIR})
endif()

# The set texts: one line per file of resources/pet/, in the one generated
# script that the Windows build also compiles for every other program
# (cmake/Resources.cmake writes the same file there).
file(GLOB vhx_pet_texts CONFIGURE_DEPENDS ${VHX_RESOURCE_SOURCE_DIR}/resources/pet/*.pet)
set(VHX_PET_RC ${VHX_GENERATED_DIR}/PetResources.rc)
set(vhx_rc "// Generated at configure time from resources/pet/; do not edit.\n")
foreach(f IN LISTS vhx_pet_texts)
    get_filename_component(name ${f} NAME_WE)
    string(APPEND vhx_rc "${name} PET \"${f}\"\n")
endforeach()
file(WRITE ${VHX_PET_RC}.tmp "${vhx_rc}")
file(COPY_FILE ${VHX_PET_RC}.tmp ${VHX_PET_RC} ONLY_IF_DIFFERENT)
file(REMOVE ${VHX_PET_RC}.tmp)

set(VHX_RC ${VHX_RESOURCE_SOURCE_DIR}/app/win/VantroHX.rc)
set(VHX_MANUAL ${VHX_RESOURCE_SOURCE_DIR}/resources/VantroHX.html)
file(GLOB vhx_rc_files CONFIGURE_DEPENDS
     ${VHX_RESOURCE_SOURCE_DIR}/resources/icons/*.ico
     ${VHX_RESOURCE_SOURCE_DIR}/resources/bitmaps/*.bmp
     ${VHX_RESOURCE_SOURCE_DIR}/resources/pet/*.pet)
set(VHX_RC_DEPENDS ${VHX_RC} ${VHX_RESOURCE_SOURCE_DIR}/app/resource.h
    ${VHX_GENERATED_DIR}/app/Version.h ${VHX_GENERATED_DIR}/VantroHX.manifest ${VHX_PET_RC}
    ${vhx_rc_files})

# The script compiled into a Windows program. The property tells
# cmake/Resources.cmake that the program has the set texts already (the same
# resource twice does not link).
function(vhx_compile_window_resources target)
    target_sources(${target} PRIVATE ${VHX_RC})
    set_target_properties(${target} PROPERTIES VHX_WINDOW_RESOURCES ON)
    target_include_directories(${target} PRIVATE ${VHX_RESOURCE_SOURCE_DIR} ${VHX_GENERATED_DIR})
    set_source_files_properties(${VHX_RC} PROPERTIES OBJECT_DEPENDS "${VHX_RC_DEPENDS}")
endfunction()

function(vhx_add_window_resources target)
    vhx_compile_window_resources(${target})
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${VHX_MANUAL}
                $<TARGET_FILE_DIR:${target}>/VantroHX.html
        VERBATIM)
    install(FILES ${VHX_MANUAL} DESTINATION .)
endfunction()

# The script compiled on the build machine. windres preprocesses with the
# mingw-w64 C compiler when there is one, otherwise with the host's cpp over
# the mingw-w64 headers.
find_program(VHX_WINDRES x86_64-w64-mingw32-windres)
find_program(VHX_MINGW_GCC x86_64-w64-mingw32-gcc)
find_program(VHX_CPP cpp)
find_program(VHX_MINGW_LD x86_64-w64-mingw32-ld)
find_path(VHX_MINGW_INCLUDE windows.h
          PATHS /usr/share/mingw-w64/include /usr/x86_64-w64-mingw32/include NO_DEFAULT_PATH)
set(vhx_pp "")
if(VHX_WINDRES AND VHX_MINGW_LD)
    if(VHX_MINGW_GCC)
        set(vhx_pp --preprocessor=${VHX_MINGW_GCC} --preprocessor-arg=-E
            --preprocessor-arg=-xc-header --preprocessor-arg=-DRC_INVOKED)
    elseif(VHX_CPP AND VHX_MINGW_INCLUDE)
        set(vhx_pp --preprocessor=${VHX_CPP} --preprocessor-arg=-DRC_INVOKED
            --preprocessor-arg=-D_WIN32 --preprocessor-arg=-D_WIN64 -I ${VHX_MINGW_INCLUDE})
    endif()
endif()
if(vhx_pp AND NOT WIN32)
    set(VHX_RESOURCE_DLL ${CMAKE_BINARY_DIR}/resources/VantroHXResources.dll)
    set(vhx_res_obj ${CMAKE_BINARY_DIR}/resources/VantroHX.res.o)
    add_custom_command(
        OUTPUT ${VHX_RESOURCE_DLL}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/resources
        COMMAND ${VHX_WINDRES} ${vhx_pp} -I ${VHX_RESOURCE_SOURCE_DIR} -I ${VHX_GENERATED_DIR}
                -O coff -i ${VHX_RC} -o ${vhx_res_obj}
        # No code and no entry point: the resources alone, in the form the
        # linker gives them in the program.
        COMMAND ${VHX_MINGW_LD} -shared -e 0 -o ${VHX_RESOURCE_DLL} ${vhx_res_obj}
        DEPENDS ${VHX_RC_DEPENDS}
        COMMENT "Compiling the window program's resources"
        VERBATIM)
    add_custom_target(vantro_window_resources ALL DEPENDS ${VHX_RESOURCE_DLL})
elseif(NOT WIN32)
    message(STATUS "mingw-w64 windres not found: the resource script is not checked")
endif()

# Gives a test program the compiled resources: in the Windows build its own
# (the test reads its own executable), elsewhere the DLL (when it is built).
function(vhx_window_resources_test target)
    if(NOT TARGET ${target})
        return()
    endif()
    target_compile_definitions(${target} PRIVATE
        VHX_GENERATED_DIR="${VHX_GENERATED_DIR}")
    if(WIN32)
        vhx_compile_window_resources(${target})
        target_compile_definitions(${target} PRIVATE VHX_RESOURCES_IN_SELF)
    elseif(TARGET vantro_window_resources)
        add_dependencies(${target} vantro_window_resources)
        target_compile_definitions(${target} PRIVATE VHX_RESOURCE_DLL="${VHX_RESOURCE_DLL}")
    endif()
endfunction()
