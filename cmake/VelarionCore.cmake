# velarion_core: all of the program's own code (every subsystem folder under
# src/), without the two programs' entry points in src/main/.  Headers are
# included by their path under src/, e.g. "engine/midi/MidiMessageFifo.h".

file(GLOB_RECURSE VELARION_CORE_SOURCES CONFIGURE_DEPENDS
    "${PROJECT_SOURCE_DIR}/src/*.cpp" "${PROJECT_SOURCE_DIR}/src/*.h")
list(FILTER VELARION_CORE_SOURCES EXCLUDE REGEX "/src/main/")

# The program's version text, written with file(CONFIGURE) so that it is only
# touched when it changes.
file(CONFIGURE OUTPUT "${PROJECT_BINARY_DIR}/generated/VelarionBuildInfo.h" CONTENT
"#pragma once
#define VELARION_VERSION_TEXT \"@PROJECT_VERSION@\"
" @ONLY)

add_library(velarion_core STATIC ${VELARION_CORE_SOURCES})
target_include_directories(velarion_core PUBLIC
    "${PROJECT_SOURCE_DIR}/src" "${PROJECT_BINARY_DIR}/generated")
# expat checks every XML file the programs read before a tree is built
# (base/XmlFileReader).
pkg_check_modules(VELARION_EXPAT REQUIRED IMPORTED_TARGET expat)
# Xlib reads plug-in editors back from the screen (engine/hosting/PluginEditorCapture).
find_package(X11 REQUIRED)
target_link_libraries(velarion_core PUBLIC velarion_juce PRIVATE PkgConfig::VELARION_EXPAT X11::X11)
target_compile_options(velarion_core PRIVATE -Wall -Wextra -Wno-unused-parameter)
velarion_compile_in_batches(velarion_core)

# Embedded pictures and default files.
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
    target_link_libraries(velarion_core PUBLIC velarion_resources)
endif()
