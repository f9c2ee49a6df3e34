#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <optional>

/** The program's base look-and-feel: the dark colour scheme, the fonts and the
    program's own drawing of buttons, tick boxes, scrollbars, vertical sliders,
    combo boxes, progress bars, menus, alert boxes, window title bars, table
    headers, toolbars and level meters.  Everything else is drawn as
    juce::LookAndFeel_V3 draws it, with the colours set here.

    The application paints through VelarionLook (derived from this class) and
    the options dialogs' tab bars through SpecialLooks; the scanner program
    uses this class directly. */
class HalvendorLookAndFeel : public juce::LookAndFeel_V3
{
public:
    HalvendorLookAndFeel();
    ~HalvendorLookAndFeel() override;

    /** Colour ids of the program's icon button, whose defaults this look sets. */
    enum IconButtonColourIds
    {
        iconButtonColourId = 0x1014011,
        iconButtonOnColourId = 0x1014012
    };

    /** The nine accent colours, in their fixed order. */
    juce::Array<juce::Colour> accentColours;

    /** The accent for number n as the look-and-feel in force for the component
        gives it: entry n modulo 9 (also for a negative n) of the accent table
        when that look-and-feel is a HalvendorLookAndFeel, else none. */
    static std::optional<juce::Colour> findAccentColour (const juce::Component& component, int n);

    /** "Arial" when it is installed, else "Liberation Sans" (same metrics). */
    static juce::String getSansSerifTypefaceName();

    //==============================================================================
    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height,
                        bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool isMouseOver,
                        bool isMouseDown) override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool isMouseOverButton, bool isButtonDown) override;

    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool isMouseOverButton,
                           bool isButtonDown) override;

    void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h, bool ticked,
                      bool isEnabled, bool isMouseOverButton, bool isButtonDown) override;

    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                       juce::TextLayout&) override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;

    void drawProgressBar (juce::Graphics&, juce::ProgressBar&, int width, int height, double progress,
                          const juce::String& textToShow) override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    juce::Font getPopupMenuFont() override;
    void drawCallOutBoxBackground (juce::CallOutBox&, juce::Graphics&, const juce::Path&, juce::Image&) override;

    void drawMenuBarBackground (juce::Graphics&, int width, int height, bool isMouseOverBar,
                                juce::MenuBarComponent&) override;
    int getMenuBarItemWidth (juce::MenuBarComponent&, int itemIndex, const juce::String& itemText) override;
    juce::Font getMenuBarFont (juce::MenuBarComponent&, int itemIndex, const juce::String& itemText) override;
    int getDefaultMenuBarHeight() override;
    void drawMenuBarItem (juce::Graphics&, int width, int height, int itemIndex, const juce::String& itemText,
                          bool isMouseOverItem, bool isMenuOpen, bool isMouseOverBar,
                          juce::MenuBarComponent&) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, const juce::Slider::SliderStyle,
                           juce::Slider&) override;

    void drawDocumentWindowTitleBar (juce::DocumentWindow&, juce::Graphics&, int w, int h, int titleSpaceX,
                                     int titleSpaceW, const juce::Image* icon, bool drawTitleTextOnLeft) override;
    juce::Button* createDocumentWindowButton (int buttonType) override;
    void positionDocumentWindowButtons (juce::DocumentWindow&, int titleBarX, int titleBarY, int titleBarW,
                                        int titleBarH, juce::Button* minimiseButton, juce::Button* maximiseButton,
                                        juce::Button* closeButton, bool positionTitleBarButtonsOnLeft) override;

    void drawTableHeaderBackground (juce::Graphics&, juce::TableHeaderComponent&) override;

    void paintToolbarBackground (juce::Graphics&, int width, int height, juce::Toolbar&) override;
    void paintToolbarButtonBackground (juce::Graphics&, int width, int height, bool isMouseOver,
                                       bool isMouseDown, juce::ToolbarItemComponent&) override;

    void drawLevelMeter (juce::Graphics&, int width, int height, float level) override;

    /** The framework's layout; the browser's own label ("file:") takes the
        text colour of alerts, since the file chooser's dialog has their
        light background. */
    void layoutFileBrowserComponent (juce::FileBrowserComponent&, juce::DirectoryContentsDisplayComponent*,
                                     juce::FilePreviewComponent*, juce::ComboBox* currentPathBox,
                                     juce::TextEditor* filenameBox, juce::Button* goUpButton) override;

protected:
    /** Title-bar background and bottom line, shared with VelarionLook. */
    static void drawTitleBarBackground (juce::DocumentWindow&, juce::Graphics&, int w, int h);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HalvendorLookAndFeel)
};
