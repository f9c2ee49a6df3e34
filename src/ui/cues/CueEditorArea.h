#pragma once

#include "ui/cues/CueSelectionListener.h"
#include <juce_gui_basics/juce_gui_basics.h>

class CueEditorBase;
class DataModule;

/** Below a cue tree: the tabbed editor of the first selected cue, rebuilt
    at every selection change; only the index of the open tab survives a
    rebuild. */
class CueEditorArea : public juce::Component,
                      public CueSelectionListener
{
public:
    explicit CueEditorArea (DataModule& dataModule);
    ~CueEditorArea() override;

    void cueSelectionChanged (const juce::Array<Cue*>& selectedCues) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    CueEditorBase* getEditor() const noexcept { return editor.get(); }

private:
    DataModule& dataModule;
    std::unique_ptr<CueEditorBase> editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CueEditorArea)
};
