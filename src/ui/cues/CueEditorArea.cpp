#include "ui/cues/CueEditorArea.h"

#include "ui/cues/CueEditorBase.h"
#include "look/ColourPalette.h"

CueEditorArea::CueEditorArea (DataModule& dm)
    : dataModule (dm)
{
}

CueEditorArea::~CueEditorArea() = default;

void CueEditorArea::cueSelectionChanged (const juce::Array<Cue*>& selectedCues)
{
    const int tabIndex = editor != nullptr ? juce::jmax (0, editor->getCurrentTabIndex()) : 0;

    // The old editor goes before the new one is built, so nothing of it
    // (a call-out, a learn) overlaps the new one.
    editor.reset();

    if (auto* cue = selectedCues.isEmpty() ? nullptr : selectedCues.getFirst())
    {
        editor = std::make_unique<CueEditorBase> (*cue, dataModule);
        addAndMakeVisible (*editor);
        editor->setCurrentTabIndex (tabIndex < editor->getNumTabs() ? tabIndex : 0, true);
    }

    resized();
    repaint();
}

void CueEditorArea::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (colourPanelBackground));
}

void CueEditorArea::resized()
{
    if (editor != nullptr)
        editor->setBounds (getLocalBounds());
}
