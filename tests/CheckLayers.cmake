# Dependencies point one way: user interface -> model (library, cues,
# control) -> engine -> base.  Fails when a file of a lower layer includes
# one of a layer above it.  Run as: cmake -DSOURCE_DIR=<src> -P CheckLayers.cmake
if(NOT SOURCE_DIR)
    message(FATAL_ERROR "SOURCE_DIR is not set")
endif()

# folder -> the folders its files must not include
set(forbidden_base    "ui/" "engine/" "library/" "cues/" "control/" "scanner/")
set(forbidden_engine  "ui/" "scanner/")
set(forbidden_library "ui/" "scanner/")
set(forbidden_cues    "ui/" "scanner/")
set(forbidden_control "ui/" "scanner/")

set(faults "")
foreach(layer base engine library cues control)
    file(GLOB_RECURSE files "${SOURCE_DIR}/${layer}/*.h" "${SOURCE_DIR}/${layer}/*.cpp")
    foreach(file IN LISTS files)
        file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
        foreach(line IN LISTS includes)
            foreach(prefix IN LISTS forbidden_${layer})
                if(line MATCHES "#[ \t]*include[ \t]*\"${prefix}")
                    file(RELATIVE_PATH name "${SOURCE_DIR}" "${file}")
                    string(STRIP "${line}" line)
                    list(APPEND faults "${name}: ${line}")
                endif()
            endforeach()
        endforeach()
    endforeach()
endforeach()

if(faults)
    list(JOIN faults "\n  " text)
    message(FATAL_ERROR "These files include a layer above their own:\n  ${text}")
endif()
message(STATUS "Every include points down the layers")
