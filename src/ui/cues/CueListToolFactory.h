#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <vector>

struct EmbeddedImage;

/** The items of the cue tool bar: one per cue type, in a fixed order that
    is both the list of all items and the default set.  An item's id is its
    cue type id.  The type icons live here too; the cue tree paints the same
    icon in the rows of each type.  No state. */
class CueListToolFactory : public juce::ToolbarItemFactory
{
public:
    CueListToolFactory();
    ~CueListToolFactory() override;

    void getAllToolbarItemIds (juce::Array<int>& ids) override;
    void getDefaultItemSet (juce::Array<int>& ids) override;
    /** A new CueListToolItem for the ids 16 to 33; null for any other. */
    juce::ToolbarItemComponent* createItem (int itemId) override;

    /** The picture of a cue type: one per type 16 to 33, the generic cue
        icon for type 0 and any other id. */
    static const EmbeddedImage& getTypeIcon (int cueTypeId);

    /** One tool item: cue type, label and the two lines of its tooltip. */
    struct ToolDescription
    {
        int cueTypeId;
        const char* label;
        const char* tooltipFirstLine;
        const char* tooltipSecondLine;
    };

    /** The 18 items in tool bar order. */
    static const std::vector<ToolDescription>& getToolDescriptions();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CueListToolFactory)
};
