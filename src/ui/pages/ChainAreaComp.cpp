/*
 * Keeps a row of plug-in boxes and add buttons in step with a chain. Binding and change
 * notifications end in syncBoxes, which evens out the counts, sizes the strip and points each box
 * at its plug-in. A click on an add button goes the other way: its place in the row becomes the
 * insertion index, and the chosen plug-in is loaded and handed to the chain. Throughout, there is
 * one more add button than there are boxes, and the layout and the indices rest on that.
 */
#include "ui/pages/ChainAreaComp.h"
#include "engine/chains/ProcessorChain.h"
#include "engine/hosting/PluginContainer.h"
#include "library/DataModule.h"
#include "library/plugins/PluginSlots.h"
#include "look/EmbeddedImages.h"

namespace
{
constexpr int stripHeight = 111;
constexpr int scrollBarThickness = 10;
} // namespace

ChainAreaComp::ChainAreaComp (DataModule* module, PluginWindowManager* windows)
    : dataModule (module), windowManager (windows)
{
    setOpaque (false);
    addAddButton();
}

ChainAreaComp::~ChainAreaComp()
{
    boxes.clear();
    addButtons.clear();
}

void ChainAreaComp::addAddButton()
{
    // The name comes from the box count, so a new box has to be in the list before its button is
    // made: with no boxes this gives "add0", after the first box "add1".
    const auto name = "add" + juce::String (boxes.size());
    auto* button = addButtons.add (new IconButton (name, TRANS ("Click to add a new plugin here")));
    button->setComponentID (name);
    const auto icon = EmbeddedImages::AddIcon.createDrawable();
    button->setImages (icon.get(), nullptr, nullptr);
    button->setSize (addButtonSize, addButtonSize);
    button->roundStyle = true;
    button->setOpaque (false);
    button->addListener (this);
    button->setBufferedToImage (true); // drawn once, then copied
    addAndMakeVisible (button);
}

void ChainAreaComp::syncBoxes()
{
    auto* chain = getChain();
    if (chain == nullptr)
        return;

    const int n = chain->getNumPlugins();
    if (boxes.size() != n)
    {
        // One button goes with each box, which keeps the surplus of one button. Going from 3 boxes
        // to 1 leaves the buttons "add2" and "add3", which the loop below renames "add0" and
        // "add1".
        while (boxes.size() > n)
        {
            boxes.remove (0);
            addButtons.remove (0);
        }

        while (boxes.size() < n)
        {
            addAndMakeVisible (boxes.add (new ChainPlugBox (windowManager)));
            addAddButton();
        }

        // Surplus buttons go from the front: the names follow the places.
        for (int k = 0; k < addButtons.size(); ++k)
        {
            addButtons.getUnchecked (k)->setName ("add" + juce::String (k));
            addButtons.getUnchecked (k)->setComponentID ("add" + juce::String (k));
        }

        // Three boxes give 17 + 3 * 209 + 4 = 648 pixels. The width is set before the height
        // because fitHeightToViewport compares it with the viewport's.
        setSize (addButtonSize + n * boxPitch + 4, getHeight());
        fitHeightToViewport();
        resized();
    }

    // Runs even when the count is unchanged, since plug-ins may have been reordered or replaced,
    // and boxes taken from the front leave the others one or more places off.
    for (int i = 0; i < n; ++i)
        boxes.getUnchecked (i)->setProcessor (chain->getPlugin (i));
}

void ChainAreaComp::fitHeightToViewport()
{
    if (auto* viewport = findParentComponentOfClass<juce::Viewport>())
    {
        // A strip of 648 pixels in a viewport 600 wide needs the bar and becomes 111 - 10 = 101
        // high; at equal widths it keeps the full 111.
        const bool bar = getWidth() > viewport->getWidth();
        setSize (getWidth(), stripHeight - (bar ? scrollBarThickness : 0));
    }
}

void ChainAreaComp::resized()
{
    const int h = getHeight();
    // Button k starts at 2 + 209 k and box i at 21 + 209 i, which leaves 2 pixels on either side
    // of a button: box 0 ends at 209, button 1 covers 211 to 228, box 1 starts at 230.
    for (int k = 0; k < addButtons.size(); ++k)
        addButtons.getUnchecked (k)->setBounds (2 + boxPitch * k, (h - addButtonSize) / 2, addButtonSize, addButtonSize);
    for (int i = 0; i < boxes.size(); ++i)
        boxes.getUnchecked (i)->setBounds (addButtonSize + 4 + boxPitch * i, 0, boxWidth, h);
}

// The first two centres lie at x 115 and 324, so x 200 gives index 1; a point exactly on a centre
// counts as before that box.
int ChainAreaComp::indexForPosition (int x) const
{
    int index = 0;
    for (auto* box : boxes)
        if (box->getBounds().getCentreX() < x)
            ++index;
    return index;
}

void ChainAreaComp::buttonClicked (juce::Button* button)
{
    // Button k has k boxes to its left, so its place in the list is the insertion index.
    insertPluginAt (addButtons.indexOf (dynamic_cast<IconButton*> (button)), button);
}

void ChainAreaComp::insertPluginAt (int index, juce::Component* anchor)
{
    juce::WeakReference<VrProcessorBase> chainRef (getChain());
    if (chainRef.get() == nullptr || dataModule == nullptr)
        return;

    // The chooser runs modally: the chain may go meanwhile.
    auto description = dataModule->getPluginSlots().choosePlugin (anchor);
    // The cast of a reference that has gone null gives null too, so the one test below covers a
    // deleted chain as well as a cancelled choice.
    auto* chain = dynamic_cast<ProcessorChain*> (chainRef.get());
    if (description == nullptr || chain == nullptr)
        return;

    if (auto* slot = dataModule->getPluginSlots().addPlugin (*description, false, chain))
        chain->addPlugin (slot, index);
}
