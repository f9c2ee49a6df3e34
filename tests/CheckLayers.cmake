# Dependencies point one way: user interface -> model (library, cues,
# control) -> engine -> base; Tamblin (scanner) stands on the engine and the
# base only.  Fails when a file includes one of a layer above its own,
# unless the include is listed in LayerIncludeExceptions.txt (includes that
# are known and still to go; a new one fails).
# Run as: cmake -DSOURCE_DIR=<src> -P CheckLayers.cmake
cmake_policy(SET CMP0057 NEW)
if(NOT SOURCE_DIR)
    message(FATAL_ERROR "SOURCE_DIR is not set")
endif()

# folder -> the folders its files must not include
set(forbidden_base    "ui/" "scanner/" "library/" "cues/" "control/" "engine/")
set(forbidden_engine  "ui/" "scanner/" "library/" "cues/" "control/")
set(forbidden_library "ui/" "scanner/")
set(forbidden_cues    "ui/" "scanner/")
set(forbidden_control "ui/" "scanner/")
set(forbidden_scanner "ui/" "library/" "cues/" "control/")

# "<file under src>: <included path>" per line; # starts a comment.
set(exceptions_file "${CMAKE_CURRENT_LIST_DIR}/LayerIncludeExceptions.txt")
set(exceptions "")
if(EXISTS "${exceptions_file}")
    file(STRINGS "${exceptions_file}" lines)
    foreach(line IN LISTS lines)
        string(REGEX REPLACE "#.*$" "" line "${line}")
        string(STRIP "${line}" line)
        if(line)
            list(APPEND exceptions "${line}")
        endif()
    endforeach()
endif()

set(faults "")
set(used "")
foreach(layer base engine library cues control scanner)
    file(GLOB_RECURSE files "${SOURCE_DIR}/${layer}/*.h" "${SOURCE_DIR}/${layer}/*.cpp")
    foreach(file IN LISTS files)
        file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
        foreach(line IN LISTS includes)
            foreach(prefix IN LISTS forbidden_${layer})
                if(line MATCHES "#[ \t]*include[ \t]*\"(${prefix}[^\"]*)\"")
                    file(RELATIVE_PATH name "${SOURCE_DIR}" "${file}")
                    set(entry "${name}: ${CMAKE_MATCH_1}")
                    if(entry IN_LIST exceptions)
                        list(APPEND used "${entry}")
                    else()
                        list(APPEND faults "${entry}")
                    endif()
                endif()
            endforeach()
        endforeach()
    endforeach()
endforeach()

# Entries that no longer match an include should leave the list.
set(stale ${exceptions})
if(used)
    list(REMOVE_ITEM stale ${used})
endif()
if(stale)
    list(JOIN stale "\n  " text)
    message(STATUS "Listed in LayerIncludeExceptions.txt but no longer included, remove them:\n  ${text}")
endif()

if(faults)
    list(JOIN faults "\n  " text)
    message(FATAL_ERROR "These files include a layer above their own:\n  ${text}")
endif()
list(LENGTH used known)
message(STATUS "Every include points down the layers, but for ${known} listed exceptions")
