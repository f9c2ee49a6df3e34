# Dependencies point one way: user interface -> model (library, cues,
# control) -> engine -> base; the look that both programs share (look)
# stands on the base only, and Tamblin (scanner) on the engine, the look and
# the base.  Inside the engine, processors -> midi (a processor's MIDI rules
# use the MIDI parts, never the other way) and chains -> hosting (a chain
# holds plug-in slots; a slot knows its chain through PluginSlotOwner).
# Fails when a file includes one of a folder that its own must not include.
# The layer libraries' include roots make such an include fail to build as
# well; this check also covers headers that no source of their layer
# compiles.
# Run as: cmake -DSOURCE_DIR=<src> -P CheckLayers.cmake
if(NOT SOURCE_DIR)
    message(FATAL_ERROR "SOURCE_DIR is not set")
endif()

# folder under src -> the folders its files must not include
set(folders base look engine library cues control ui scanner engine/midi engine/hosting)
set(forbidden_base           "ui/" "scanner/" "library/" "cues/" "control/" "engine/" "look/")
set(forbidden_look           "ui/" "scanner/" "library/" "cues/" "control/" "engine/")
set(forbidden_engine         "ui/" "scanner/" "library/" "cues/" "control/" "look/")
set(forbidden_library        "ui/" "scanner/" "look/")
set(forbidden_cues           "ui/" "scanner/" "look/")
set(forbidden_control        "ui/" "scanner/" "look/")
set(forbidden_ui             "scanner/")
set(forbidden_scanner        "ui/" "library/" "cues/" "control/")
set(forbidden_engine/midi    "engine/processors/")
set(forbidden_engine/hosting "engine/chains/")

set(faults "")
foreach(folder IN LISTS folders)
    if(NOT IS_DIRECTORY "${SOURCE_DIR}/${folder}")
        message(FATAL_ERROR "${SOURCE_DIR}/${folder} is missing: is SOURCE_DIR the source folder?")
    endif()
    file(GLOB_RECURSE files "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
    foreach(file IN LISTS files)
        file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
        foreach(line IN LISTS includes)
            foreach(prefix IN LISTS forbidden_${folder})
                if(line MATCHES "#[ \t]*include[ \t]*\"(${prefix}[^\"]*)\"")
                    file(RELATIVE_PATH name "${SOURCE_DIR}" "${file}")
                    list(APPEND faults "${name}: ${CMAKE_MATCH_1}")
                endif()
            endforeach()
        endforeach()
    endforeach()
endforeach()

if(faults)
    list(JOIN faults "\n  " text)
    message(FATAL_ERROR "These files include a folder above their own:\n  ${text}")
endif()
message(STATUS "Every include points down the layers")
