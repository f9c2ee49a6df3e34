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
function(velarion_compile_in_batches)
    if(NOT VELARION_UNITY_BUILD)
        return()
    endif()
    foreach(target IN LISTS ARGN)
        set_target_properties(${target} PROPERTIES
            UNITY_BUILD ON
            UNITY_BUILD_MODE BATCH
            UNITY_BUILD_BATCH_SIZE ${VELARION_UNITY_BATCH_SIZE})
    endforeach()
endfunction()
