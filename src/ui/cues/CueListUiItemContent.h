#pragma once

#include "ui/look/IconButton.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class Cue;
class CueListUiItem;

/** The row component of a cue tree item: paints the cue's state, number,
    type icon, name, duration and waits, with progress bars while they run,
    and carries the fade and wait buttons that open the time editors.

    It takes no mouse clicks itself (its buttons do), so clicks, selection
    and drags reach the tree.  It refers to its item weakly: a row whose
    item or cue is gone paints nothing.  Message thread only. */
class CueListUiItemContent : public juce::Component,
                             public juce::Button::Listener
{
public:
    static constexpr juce::uint32 nextCueColour = 0xffa3e757;
    static constexpr juce::uint32 runningColour = 0xff71cbec;
    static constexpr juce::uint32 currentCueColour = 0xff1cade1;
    static constexpr juce::uint32 idleColour = 0xff373737;
    static constexpr juce::uint32 zeroTimeColour = 0xff828282;
    static constexpr juce::uint32 progressColour = 0xff323232;
    static constexpr juce::uint32 triggerGreen = 0xff99eb3f;

    explicit CueListUiItemContent (CueListUiItem& item);
    ~CueListUiItemContent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    /** The cells of the last layout. */
    juce::Rectangle<int> numberCell, iconCell, nameCell, timeCell, preWaitCell, postWaitCell;

    IconButton* getFadeButton() const noexcept { return fadeButton.get(); }
    IconButton* getWaitButton() const noexcept { return waitButton.get(); }

    /** The base colour of a row from its cue's state. */
    static juce::Colour getBaseColour (const Cue& cue);

private:
    Cue* getCue() const;
    static constexpr int timeTextMargin = 3;
    static constexpr float minimumTimeFontHeight = 9.0f;

    void drawTimeText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> cell) const;
    void paintTime (juce::Graphics& g, juce::Rectangle<int> cell, juce::int64 total, juce::int64 elapsed,
                    bool running, juce::Colour idleText) const;

    juce::WeakReference<CueListUiItem> item;
    std::unique_ptr<IconButton> fadeButton, waitButton;
    std::unique_ptr<juce::Drawable> openArrow, closedArrow, triggerIcon, typeIcon;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CueListUiItemContent)
};
