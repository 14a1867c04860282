# The program's own resource store: every file under resources/pet/ is a
# resource of type "PET" named after the file (without its extension), found
# by name without regard to case.
#
# On Windows they are real resources of each executable: a generated resource
# script (generated/PetResources.rc, one line per file) is compiled by windres
# into one object that every program linking vantro_resources gets. The window
# program's own script (app/win/VantroHX.rc) includes the generated one, so that
# the set texts have one list. On POSIX they are a generated C++ table.
file(GLOB vhx_pet_files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/resources/pet/*.pet)
if(WIN32)
    set(vhx_pet_rc ${CMAKE_BINARY_DIR}/generated/PetResources.rc)
    set(vhx_pet_obj ${CMAKE_BINARY_DIR}/generated/PetResources.o)
    set(rc "// Generated at configure time from resources/pet/; do not edit.\n")
    foreach(f IN LISTS vhx_pet_files)
        get_filename_component(name ${f} NAME_WE)
        string(APPEND rc "${name} PET \"${f}\"\n")
    endforeach()
    file(WRITE ${vhx_pet_rc}.tmp "${rc}")
    file(COPY_FILE ${vhx_pet_rc}.tmp ${vhx_pet_rc} ONLY_IF_DIFFERENT)
    file(REMOVE ${vhx_pet_rc}.tmp)
    add_custom_command(
        OUTPUT ${vhx_pet_obj}
        COMMAND ${CMAKE_RC_COMPILER} -O coff -i ${vhx_pet_rc} -o ${vhx_pet_obj}
        DEPENDS ${vhx_pet_rc} ${vhx_pet_files}
        COMMENT "Compiling the built-in resources"
        VERBATIM)
    add_custom_target(vantro_resources_obj DEPENDS ${vhx_pet_obj})
    # The object itself is on every program's link line (an object inside a
    # static library would never be pulled in: nothing refers to it).
    add_library(vantro_resources INTERFACE)
    add_dependencies(vantro_resources vantro_resources_obj)
    # A program that has the window program's whole script (which holds the
    # set texts too) says so with the property VHX_WINDOW_RESOURCES and takes
    # its texts from there: the same resource twice does not link.
    target_link_libraries(vantro_resources INTERFACE
        $<$<NOT:$<BOOL:$<TARGET_PROPERTY:VHX_WINDOW_RESOURCES>>>:${vhx_pet_obj}>)
    target_include_directories(vantro_resources INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})
else()
    set(vhx_res_cpp ${CMAKE_BINARY_DIR}/generated/EmbeddedResources.cpp)
    string(REPLACE ";" "|" vhx_pet_arg "${vhx_pet_files}")
    add_custom_command(
        OUTPUT ${vhx_res_cpp}
        COMMAND ${CMAKE_COMMAND} -DOUT=${vhx_res_cpp} "-DFILES=${vhx_pet_arg}" -DTYPE=PET
                -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/EmbedFiles.cmake
        DEPENDS ${vhx_pet_files} ${CMAKE_CURRENT_SOURCE_DIR}/cmake/EmbedFiles.cmake
        COMMENT "Embedding the built-in resources"
        VERBATIM)
    add_library(vantro_resources STATIC ${vhx_res_cpp})
    target_include_directories(vantro_resources PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
endif()
