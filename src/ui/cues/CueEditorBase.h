#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class Cue;
class CueBasicsEditor;
class DataModule;

/** The tabbed editor of one cue: the pages of the cue's type, then "Cue".
    The pages are owned by the tabs; the "Cue" page is owned here and
    deleted first. */
class CueEditorBase : public juce::TabbedComponent
{
public:
    CueEditorBase (Cue& cue, DataModule& dataModule);
    ~CueEditorBase() override;

    /** The tab texts of the pages a cue type shows before "Cue". */
    static juce::StringArray getTypeTabNames (int cueTypeId);

    /** The editor of page pageIndex (counted in getTypeTabNames) of the
        cue's type, or an empty page named pageName where none exists. */
    static std::unique_ptr<juce::Component> createTypePage (Cue& cue, int pageIndex, const juce::String& pageName,
                                                            DataModule& dataModule);

    CueBasicsEditor& getBasicsEditor() noexcept { return *basicsEditor; }

private:
    Cue* cue;
    std::unique_ptr<CueBasicsEditor> basicsEditor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CueEditorBase)
};
