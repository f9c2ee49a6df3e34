# The JUCE modules, compiled once into one static library that the programs,
# the tests and the benchmarks all link.  The modules are linked PRIVATE so
# their sources compile here only; their compile definitions and include
# folders are re-exported to every user of the library.

find_package(PkgConfig REQUIRED)
# Debian's JUCE ships no bundled codecs: use the system's.
pkg_check_modules(VELARION_CODECS REQUIRED IMPORTED_TARGET
    zlib libpng libjpeg flac vorbis vorbisenc vorbisfile ogg)
pkg_check_modules(VELARION_SYSLIBS REQUIRED IMPORTED_TARGET alsa freetype2)
find_package(Threads REQUIRED)

set(VELARION_JUCE_MODULES
    juce_core juce_events juce_data_structures juce_graphics juce_gui_basics
    juce_gui_extra juce_audio_basics juce_audio_devices juce_audio_formats
    juce_audio_processors juce_audio_utils juce_osc)

# Build flags shared by every translation unit that sees JUCE.
set(VELARION_JUCE_DEFINITIONS
    JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
    JUCE_STANDALONE_APPLICATION=1
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_PLUGINHOST_VST3=1
    JUCE_PLUGINHOST_VST=1
    JUCE_PLUGINHOST_LV2=0
    JUCE_PLUGINHOST_LADSPA=0
    JUCE_PLUGINHOST_AU=0
    JUCE_JACK=1
    JUCE_ALSA=1
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_USE_XRANDR=1
    JUCE_USE_XINERAMA=1
    JUCE_USE_XCURSOR=1
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    JUCE_SILENCE_XCODE_15_LINKER_WARNING=1)

# Other JACK tools see the program under its own name, not JUCE's "JUCEJack".
set(VELARION_JACK_CLIENT_NAME "Velarion")

# Our own VST2 interface headers: they forward to FST's and fix what JUCE's
# host needs of them (see cmake/vst2/).
set(VELARION_VST2_HEADERS "${PROJECT_SOURCE_DIR}/cmake/vst2")

# velarion_add_juce_library(<name> [MODULES ...] [DEFINITIONS ...] [OPTIONS ...])
# MODULES: the modules to compile (default: every module the program uses);
# DEFINITIONS: the build flags (default: VELARION_JUCE_DEFINITIONS);
# OPTIONS: compile and link options for the library and its users (e.g. a
# sanitizer).
function(velarion_add_juce_library name)
    cmake_parse_arguments(ARG "" "" "MODULES;DEFINITIONS;OPTIONS" ${ARGN})
    if(NOT ARG_MODULES)
        set(ARG_MODULES ${VELARION_JUCE_MODULES})
    endif()
    if(NOT ARG_DEFINITIONS)
        set(ARG_DEFINITIONS ${VELARION_JUCE_DEFINITIONS})
    endif()

    add_library(${name} STATIC)
    set(modules "")
    foreach(module IN LISTS ARG_MODULES)
        list(APPEND modules juce::${module})
    endforeach()
    target_link_libraries(${name}
        PRIVATE ${modules}
        PUBLIC PkgConfig::VELARION_CODECS PkgConfig::VELARION_SYSLIBS Threads::Threads
               ${CMAKE_DL_LIBS} rt)
    target_compile_definitions(${name} PUBLIC ${ARG_DEFINITIONS})
    if(ARG_OPTIONS)
        target_compile_options(${name} PUBLIC ${ARG_OPTIONS})
        target_link_options(${name} PUBLIC ${ARG_OPTIONS})
    endif()
    if(EXISTS "${VELARION_VST2_HEADERS}")
        target_include_directories(${name} BEFORE PUBLIC "${VELARION_VST2_HEADERS}")
    endif()
    # Re-export what the modules give their users.
    target_compile_definitions(${name} INTERFACE
        $<TARGET_PROPERTY:${name},COMPILE_DEFINITIONS>)
    target_include_directories(${name} INTERFACE
        $<TARGET_PROPERTY:${name},INCLUDE_DIRECTORIES>)
    set_target_properties(${name} PROPERTIES
        POSITION_INDEPENDENT_CODE ON
        CXX_VISIBILITY_PRESET default)
    # Only the audio-device module reads the JACK client name, so it is set
    # on that source alone and nothing else recompiles when it changes.
    set_property(SOURCE "${JUCE_MODULES_DIR}/juce_audio_devices/juce_audio_devices.cpp"
        TARGET_DIRECTORY ${name} APPEND PROPERTY COMPILE_DEFINITIONS
        "JUCE_JACK_CLIENT_NAME=\"${VELARION_JACK_CLIENT_NAME}\"")
    # JUCE's own sources are not ours to warn about.
    target_compile_options(${name} PRIVATE -w)
endfunction()

velarion_add_juce_library(velarion_juce)
