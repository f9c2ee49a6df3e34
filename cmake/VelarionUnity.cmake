# Batched compilation of the program's own sources.  Nearly all of a
# translation unit's time goes into the JUCE and GoogleTest headers, so
# compiling sixteen sources as one unit parses them once instead of sixteen
# times: a clean build takes a fraction of the processor time.  Every source
# must therefore stand beside the others in one unit: file-local names
# (anonymous namespaces, static functions) are unique within their target.
# The JUCE libraries are not batched; JUCE compiles each module as one unit
# already.  Turn it off (-DVELARION_UNITY_BUILD=OFF) to compile file by file,
# for example to check that a header includes what it uses.

option(VELARION_UNITY_BUILD "Compile the program's own sources in batches" ON)
set(VELARION_UNITY_BATCH_SIZE 16 CACHE STRING "Sources per batch")

# velarion_compile_in_batches(<target>...)
#
# A source that includes the X11 headers compiles on its own: Xlib defines
# macros with everyday names (None, Status, KeyPress, Bool, ...) that would
# break the JUCE headers and code of the sources after it in a batch, and a
# macro from a system header cannot be renamed.
function(velarion_compile_in_batches)
    if(NOT VELARION_UNITY_BUILD)
        return()
    endif()
    foreach(target IN LISTS ARGN)
        set_target_properties(${target} PROPERTIES
            UNITY_BUILD ON
            UNITY_BUILD_MODE BATCH
            UNITY_BUILD_BATCH_SIZE ${VELARION_UNITY_BATCH_SIZE})
        get_target_property(sources ${target} SOURCES)
        get_target_property(source_dir ${target} SOURCE_DIR)
        foreach(source IN LISTS sources)
            if(NOT source MATCHES "\\.cpp$")
                continue()
            endif()
            if(NOT IS_ABSOLUTE "${source}")
                set(source "${source_dir}/${source}")
            endif()
            file(STRINGS "${source}" x11_includes REGEX "^#include <X11/")
            if(x11_includes)
                set_source_files_properties("${source}" TARGET_DIRECTORY ${target}
                    PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
            endif()
        endforeach()
    endforeach()
endfunction()
