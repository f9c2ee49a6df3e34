// Included before every source of the test plug-in (compiler option
// -include).  The test plug-in is built once and copied under several file
// names; its name and plug-in code come from the file it was loaded from, so
// each copy shows as a plug-in of its own (see TestPlugin.cpp).  The build
// system defines these as constants; here they become look-ups.
#pragma once

#ifdef __cplusplus
const char* velarionTestPluginName();
int velarionTestPluginCode();

#undef JucePlugin_Name
#define JucePlugin_Name (::velarionTestPluginName())
#undef JucePlugin_PluginCode
#define JucePlugin_PluginCode (::velarionTestPluginCode())
#undef JucePlugin_VSTUniqueID
#define JucePlugin_VSTUniqueID (::velarionTestPluginCode())

// A failed assertion of the plug-in's own copy of JUCE (a Debug build) is
// written as JUCE writes it, after the plug-in's name: "<name>: JUCE
// Assertion failure in <file>:<line>", so that a host's tests tell it
// from an assertion of the host itself.
void velarionTestPluginAssertion (const char* file, int line) noexcept;
#define JUCE_LOG_CURRENT_ASSERTION ::velarionTestPluginAssertion (__FILE__, __LINE__);
#endif
