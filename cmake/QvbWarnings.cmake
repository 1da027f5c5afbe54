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

# qvb_automoc_where_needed(target...): Qt's moc only for targets with a class
# that needs it (Q_OBJECT, Q_GADGET or Q_NAMESPACE in a source, or in the header
# beside a source). On any other target AUTOMOC only adds two build steps.
# Configure again after giving a target its first such class.
function(qvb_automoc_where_needed)
    foreach(target IN LISTS ARGN)
        get_target_property(sources ${target} SOURCES)
        get_target_property(dir ${target} SOURCE_DIR)
        set(needed OFF)
        foreach(entry IN LISTS sources)
            # A generator expression names its files among its arguments.
            string(REGEX MATCHALL "[^,:<>$]+\\.(cpp|h)" files "${entry}")
            foreach(file IN LISTS files)
                cmake_path(ABSOLUTE_PATH file BASE_DIRECTORY ${dir} OUTPUT_VARIABLE path)
                cmake_path(REPLACE_EXTENSION path LAST_ONLY .h OUTPUT_VARIABLE header)
                foreach(candidate IN ITEMS ${path} ${header})
                    if(EXISTS ${candidate})
                        file(STRINGS ${candidate} hits REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE")
                        if(hits)
                            set(needed ON)
                        endif()
                    endif()
                endforeach()
            endforeach()
        endforeach()
        set_target_properties(${target} PROPERTIES AUTOMOC ${needed})
    endforeach()
endfunction()

# qvb_add_library(name SOURCES ... LIBS ...): one static library per subsystem folder.
function(qvb_add_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_LIBS} PRIVATE qvb_warnings)
    qvb_automoc_where_needed(${name})
endfunction()
