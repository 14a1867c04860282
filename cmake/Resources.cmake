# The program's own resource store: every file under resources/pet/ is
# embedded as a resource of type "PET" named after the file (without its
# extension), found by name without regard to case.
file(GLOB vhx_pet_files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/resources/pet/*.pet)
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
