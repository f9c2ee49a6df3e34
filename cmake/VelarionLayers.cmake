# The program's own code, one static library per layer, each linking only
# the layers below it:
#
#   velarion_base     src/base                          (files, settings, prompts)
#   velarion_look     src/look       -> base            (the look both programs share)
#   velarion_engine   src/engine     -> base            (audio, MIDI, plug-in hosting)
#   velarion_model    src/library, src/cues, src/control -> engine
#   velarion_ui       src/ui         -> model, look     (Velarion's windows)
#   velarion_scanner  src/scanner    -> engine, look    (Tamblin)
#
# The two programs' entry points live in src/main/.  Headers are included by
# their path under src/, e.g. "engine/midi/MidiMessageFifo.h"; each layer
# compiles against an include root of its own in the build folder
# (layers/<layer>/), which holds links to its own folders and those of the
# layers below only, so an include that points up the layers does not build.

# layer -> its source folders, and the folders its include root holds
set(VELARION_LAYER_FOLDERS_base    base)
set(VELARION_LAYER_FOLDERS_look    look)
set(VELARION_LAYER_FOLDERS_engine  engine)
set(VELARION_LAYER_FOLDERS_model   library cues control)
set(VELARION_LAYER_FOLDERS_ui      ui)
set(VELARION_LAYER_FOLDERS_scanner scanner)
set(VELARION_LAYER_ROOT_base    base)
set(VELARION_LAYER_ROOT_look    base look)
set(VELARION_LAYER_ROOT_engine  base engine)
set(VELARION_LAYER_ROOT_model   base engine library cues control)
set(VELARION_LAYER_ROOT_ui      base look engine library cues control ui)
set(VELARION_LAYER_ROOT_scanner base look engine scanner)
set(VELARION_LAYERS base look engine model ui scanner)

# The include roots, written at configure time (links, or copies of the
# folder list where links cannot be made).
foreach(layer IN LISTS VELARION_LAYERS)
    set(root "${PROJECT_BINARY_DIR}/layers/${layer}")
    file(MAKE_DIRECTORY "${root}")
    foreach(folder IN LISTS VELARION_LAYER_ROOT_${layer})
        if(NOT EXISTS "${root}/${folder}")
            file(CREATE_LINK "${PROJECT_SOURCE_DIR}/src/${folder}" "${root}/${folder}" SYMBOLIC COPY_ON_ERROR)
        endif()
    endforeach()
    set(VELARION_LAYER_INCLUDE_${layer} "${root}")
    foreach(folder IN LISTS VELARION_LAYER_FOLDERS_${layer})
        file(GLOB_RECURSE sources CONFIGURE_DEPENDS
            "${PROJECT_SOURCE_DIR}/src/${folder}/*.cpp" "${PROJECT_SOURCE_DIR}/src/${folder}/*.h")
        list(APPEND VELARION_LAYER_SOURCES_${layer} ${sources})
    endforeach()
endforeach()

# The program's version text, written with file(CONFIGURE) so that it is only
# touched when it changes.
file(CONFIGURE OUTPUT "${PROJECT_BINARY_DIR}/generated/VelarionBuildInfo.h" CONTENT
"#pragma once
#define VELARION_VERSION_TEXT \"@PROJECT_VERSION@\"
" @ONLY)

# expat checks every XML file the programs read before a tree is built
# (base/XmlFileReader).
pkg_check_modules(VELARION_EXPAT REQUIRED IMPORTED_TARGET expat)
# Xlib reads plug-in editors back from the screen (engine/hosting/PluginEditorCapture).
find_package(X11 REQUIRED)

# Embedded pictures and default files (look/EmbeddedImages.h names them).
file(GLOB_RECURSE VELARION_RESOURCE_FILES CONFIGURE_DEPENDS
    "${PROJECT_SOURCE_DIR}/resources/*.svg" "${PROJECT_SOURCE_DIR}/resources/*.png"
    "${PROJECT_SOURCE_DIR}/resources/*.xml")
if(VELARION_RESOURCE_FILES)
    juce_add_binary_data(velarion_resources
        HEADER_NAME VelarionBinaryData.h
        NAMESPACE VelarionBinaryData
        SOURCES ${VELARION_RESOURCE_FILES})
    set_target_properties(velarion_resources PROPERTIES POSITION_INDEPENDENT_CODE ON)
    # JUCE's step depends only on the list of files; make it depend on their
    # contents too, so that an edited picture is embedded again.
    add_custom_command(
        OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_velarion_resources/JuceLibraryCode/BinaryData1.cpp"
        APPEND DEPENDS ${VELARION_RESOURCE_FILES})
endif()

# velarion_add_layer(<layer> [SUFFIX <s>] [JUCE <target>] [SOURCES <files>...])
# Makes the library velarion_<layer><s> from the layer's sources (or the
# given ones), compiled against the layer's include root and linked to the
# libraries of the layers below it (with the same suffix) and to the JUCE
# library (velarion_juce unless given).
function(velarion_add_layer layer)
    cmake_parse_arguments(ARG "" "SUFFIX;JUCE" "SOURCES" ${ARGN})
    if(NOT ARG_JUCE)
        set(ARG_JUCE velarion_juce)
    endif()
    if(NOT ARG_SOURCES)
        set(ARG_SOURCES ${VELARION_LAYER_SOURCES_${layer}})
    endif()
    set(name velarion_${layer}${ARG_SUFFIX})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC "${VELARION_LAYER_INCLUDE_${layer}}")
    target_compile_options(${name} PRIVATE -Wall -Wextra -Wno-unused-parameter)
    velarion_compile_in_batches(${name})
    if(layer STREQUAL "base")
        target_include_directories(${name} PUBLIC "${PROJECT_BINARY_DIR}/generated")
        target_link_libraries(${name} PUBLIC ${ARG_JUCE} PRIVATE PkgConfig::VELARION_EXPAT)
    elseif(layer STREQUAL "look")
        target_link_libraries(${name} PUBLIC velarion_base${ARG_SUFFIX} PRIVATE X11::X11)
        if(TARGET velarion_resources)
            target_link_libraries(${name} PUBLIC velarion_resources)
        endif()
    elseif(layer STREQUAL "engine")
        target_link_libraries(${name} PUBLIC velarion_base${ARG_SUFFIX} PRIVATE X11::X11)
    elseif(layer STREQUAL "model")
        target_link_libraries(${name} PUBLIC velarion_engine${ARG_SUFFIX})
    elseif(layer STREQUAL "ui")
        target_link_libraries(${name} PUBLIC velarion_model${ARG_SUFFIX} velarion_look${ARG_SUFFIX})
    elseif(layer STREQUAL "scanner")
        target_link_libraries(${name} PUBLIC velarion_engine${ARG_SUFFIX} velarion_look${ARG_SUFFIX})
    endif()
endfunction()

foreach(layer IN LISTS VELARION_LAYERS)
    velarion_add_layer(${layer})
endforeach()
