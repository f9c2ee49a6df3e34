/*
 * Puts the version line on the splash picture: the constructor fills a label once, and resized
 * places it at a fixed spot.
 */
#include "ui/shell/VrSplashScreen.h"
#include "engine/ids/SettingsKeys.h"
#include "look/EmbeddedImages.h"
#include "ui/shell/AboutBox.h"

VrSplashScreen::VrSplashScreen() : juce::SplashScreen ("Velarion", EmbeddedImages::SplashImage.getImage(), false)
{
    versionLabel.setFont (juce::Font (18.0f, juce::Font::plain));
    addAndMakeVisible (versionLabel);
    versionLabel.setText (makeVersionText(), juce::dontSendNotification);
    // The base constructor set the size before this class's override could be called, so the label
    // gets its bounds here.
    resized();
}

VrSplashScreen::~VrSplashScreen() = default;

juce::String VrSplashScreen::makeVersionText()
{
    return "Version: " + SettingsKeys::appVersionText + " Compiled "
           + AboutBox::formatBuildDate (juce::Time::getCompilationDate());
}

void VrSplashScreen::resized()
{
    versionLabel.setBounds (26, 138, getWidth() - 20, 25);
}
