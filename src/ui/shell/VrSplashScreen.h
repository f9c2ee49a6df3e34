#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

/** The start-up splash screen: the 585 x 316 splash picture, centred on the
    screen and always on top, titled "Velarion", with the line
    "Version: 2.3.0 Compiled <day> <month> <year>" below the picture's
    product name. */
class VrSplashScreen : public juce::SplashScreen
{
public:
    VrSplashScreen();
    ~VrSplashScreen() override;

    void resized() override;

    /** "Version: " + the version + " Compiled " + the build date. */
    static juce::String makeVersionText();

    juce::Label versionLabel;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VrSplashScreen)
};
