# The users' manual checked against the tree (a CTest test):
#   cmake -DMANUAL=resources/VantroHX.html -P cmake/CheckManual.cmake
# It shows pictures, and every picture it shows lies in its folder (the
# shipped manual carries them inside it: `./vhx dist`).
file(READ "${MANUAL}" text)
get_filename_component(folder "${MANUAL}" DIRECTORY)
string(REGEX MATCHALL "<img [^>]*src=\"[^\"]+\"" images "${text}")
if(images STREQUAL "")
    message(FATAL_ERROR "${MANUAL} shows no picture")
endif()
foreach(img IN LISTS images)
    string(REGEX REPLACE ".*src=\"([^\"]+)\"" "\\1" src "${img}")
    if(NOT EXISTS "${folder}/${src}")
        message(FATAL_ERROR "${MANUAL} shows ${src}, which is not in ${folder}")
    endif()
endforeach()
