/*
 * Offers the files of a folder as starting points for a new project. A background scan reports to
 * changeListenerCallback, which builds a ValueTree with one child per row; the list box draws from
 * that tree by row number, and getChosenFile uses the same number to find the path. Tree order and
 * row order must therefore stay the same.
 */
#include "ui/shell/templates/TemplateBrowser.h"
#include "engine/ids/ProjectIds.h"
#include "library/project/VrProject.h"
#include "look/ColourPalette.h"
#include "ui/shell/templates/NewTemplateComponent.h"

namespace TemplateListIds
{
const juce::Identifier templateList { "templateList" };
const juce::Identifier template_ { "template" };
const juce::Identifier Name { "Name" };
const juce::Identifier Path { "Path" };
} // namespace TemplateListIds

TemplateBrowser::TemplateBrowser (const juce::File& templatesFolder)
{
    newButton = std::make_unique<juce::TextButton> ("newButton");
    newButton->setButtonText (TRANS ("New Project"));
    newButton->addListener (this);
    addAndMakeVisible (*newButton);

    cancelButton = std::make_unique<juce::TextButton> ("cancelButton");
    cancelButton->setButtonText (TRANS ("Cancel"));
    cancelButton->addListener (this);
    addAndMakeVisible (*cancelButton);

    templateList = std::make_unique<juce::ListBox> ("templateList");
    addAndMakeVisible (*templateList);

    projectLabel = NewTemplateComponent::makeLabel ("projectLabel", TRANS ("New Project"), 24.0f);
    addAndMakeVisible (*projectLabel);
    tempLabel = NewTemplateComponent::makeLabel ("tempLabel", TRANS ("Templates:"), 15.0f);
    addAndMakeVisible (*tempLabel);

    setSize (400, 400);

    // The directory list keeps a reference to this thread, so the thread is made first and deleted
    // last. The null filter lets files of any name through.
    searchThread = std::make_unique<juce::TimeSliceThread> ("TemplateSearchThread");
    searchThread->startThread();
    directoryList = std::make_unique<juce::DirectoryContentsList> (nullptr, *searchThread);
    // The listener is registered before the scan starts, so that the message of a quick scan is
    // not lost. The flags of setDirectory leave out folders and take files.
    directoryList->addChangeListener (this);
    directoryList->setDirectory (templatesFolder, false, true);

    templateList->setModel (this);
    templateList->setRowHeight (48);
}

TemplateBrowser::~TemplateBrowser()
{
    // The scan is stopped first, with up to 500 ms to finish, so that it no longer works on the
    // directory list when that is deleted. The list box then loses its model, which is this
    // object.
    searchThread->stopThread (500);
    directoryList->removeChangeListener (this);
    templateList->setModel (nullptr);

    newButton.reset();
    cancelButton.reset();
    templateList.reset();
    projectLabel.reset();
    tempLabel.reset();
    directoryList.reset();
    searchThread.reset();
}

juce::File TemplateBrowser::getChosenFile() const
{
    // With no selection the row is -1; getChild then gives an invalid tree, whose Path reads as an
    // empty string. The check matters because juce::File expects an absolute path and asserts on a
    // relative one.
    const auto path = templates.getChild (templateList->getLastRowSelected())[TemplateListIds::Path].toString();
    return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
}

//==============================================================================
void TemplateBrowser::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source != directoryList.get() || directoryList->isStillLoading())
        return; // the list is rebuilt only from a finished scan

    // "Empty Project" takes row 0, so three readable entries give four rows, with the first file
    // in row 1.
    templates = juce::ValueTree (TemplateListIds::templateList);
    juce::ValueTree empty (TemplateListIds::template_);
    empty.setProperty (TemplateListIds::Name, TRANS ("Empty Project"), nullptr);
    empty.setProperty (TemplateListIds::Path, juce::String(), nullptr);
    templates.appendChild (empty, nullptr);

    for (int i = 0; i < directoryList->getNumFiles(); ++i)
    {
        const auto file = directoryList->getFile (i);
        if (file == juce::File())
            continue; // gone between the count and the read

        juce::ValueTree row (TemplateListIds::template_);
        // Read whole by the project's bounded reader: a file that is no
        // project keeps only its name.
        if (juce::ValueTree root; VrProject::readProjectFile (file, root).wasOk())
            row.copyPropertiesFrom (root, nullptr);
        // Name and Path are set after the copy, because copyPropertiesFrom replaces the row's
        // whole set of properties and would remove or overwrite them.
        row.setProperty (TemplateListIds::Name, file.getFileNameWithoutExtension(), nullptr);
        row.setProperty (TemplateListIds::Path, file.getFullPathName(), nullptr);
        templates.appendChild (row, nullptr);
    }

    // updateContent picks up the new row count; repaint also covers a rescan that gives the same
    // count with other texts.
    templateList->updateContent();
    templateList->repaint();
}

int TemplateBrowser::getNumRows()
{
    return templates.getNumChildren();
}

void TemplateBrowser::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    const auto entry = templates.getChild (row);

    g.fillAll (juce::Colour (0xff3c3c3c));
    g.setColour (juce::Colour (0xff000000));
    g.drawRect (0, 0, width, height, 1);

    // The highlight is about half transparent (127 of 255) and goes over the background and the
    // border already drawn.
    if (selected)
        g.fillAll (colourRowSelected.withAlpha ((juce::uint8) 0x7f));

    g.setColour (selected ? juce::Colour (0xff000000) : juce::Colour (0xffffffff));
    g.setFont (20.0f);
    // In a 48-pixel row the name gets y 4 to 28 and the description y 24 to 48. Long text is
    // squeezed to no less than 0.8 of its width before it is cut short.
    g.drawFittedText (entry[TemplateListIds::Name].toString(), 8, 4, width - 3, height / 2,
                      juce::Justification::centredLeft, 1, 0.8f);

    g.setColour (selected ? juce::Colour (0xff0f0f0f) : juce::Colour (0xff969696));
    g.setFont (13.0f);
    g.drawFittedText (entry[ProjectIds::description].toString(), 8, height / 2, width - 3, height / 2,
                      juce::Justification::centredLeft, 1, 0.8f);
}

void TemplateBrowser::buttonClicked (juce::Button* button)
{
    if (button != newButton.get() && button != cancelButton.get())
        return;
    if (auto* window = getTopLevelComponent(); window != nullptr && window != this)
        window->exitModalState (button == newButton.get() ? 1 : 0);
}

void TemplateBrowser::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff313131));
}

void TemplateBrowser::resized()
{
    const auto w = getWidth(), h = getHeight();
    // At 400 x 400 the list ends at y 336 and the buttons start at y 345, meeting at x 319.
    newButton->setBounds (w - 245, h - 55, 164, 48);
    cancelButton->setBounds (w - 81, h - 55, 78, 48);
    templateList->setBounds (2, 56, w - 4, h - 120);
    projectLabel->setBounds (4, 2, 164, 24);
    tempLabel->setBounds (4, 32, 150, 24);
}
