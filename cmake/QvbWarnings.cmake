# One place for the compiler flags every target of ours gets.
add_library(qvb_warnings INTERFACE)
target_compile_options(qvb_warnings INTERFACE -Wall -Wextra)
if(QVB_WERROR)
    target_compile_options(qvb_warnings INTERFACE -Werror)
endif()
if(QVB_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

# qvb_add_library(name SOURCES ... LIBS ...): one static library per subsystem folder.
function(qvb_add_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_LIBS} PRIVATE qvb_warnings)
endfunction()
