// The framework's own widgets as the program's look paints them: text must
// stand out from what it is drawn on (the file chooser's list once drew
// black names on a near-black list).  Each case paints a widget, takes the
// area where its text is, and measures the contrast between the area's
// background (its most common colour) and its strongest pixel.
#include "support/TemporaryAppDataFolder.h"
#include "support/TestHelpers.h"
#include "ui/UiTestSupport.h"
#include "look/ColourPalette.h"
#include "ui/look/VelarionLook.h"
#include <gtest/gtest.h>
#include <juce_gui_extra/juce_gui_extra.h>
#include <cmath>
#include <map>

using namespace UiTestSupport;

namespace
{
// Relative luminance as the web accessibility guidelines define it: each channel is made linear
// and weighted by how bright the eye sees it. Black gives 0 and white 1.
double luminance (juce::Colour c)
{
    auto channel = [] (juce::uint8 v) {
        const auto s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow ((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel (c.getRed()) + 0.7152 * channel (c.getGreen()) + 0.0722 * channel (c.getBlue());
}

double contrast (juce::Colour a, juce::Colour b)
{
    const auto la = luminance (a), lb = luminance (b);
    // The lighter colour goes on top, so the order of the arguments doesn't matter. White and
    // black give 1.05 / 0.05 = 21, and equal colours give 1.
    return (juce::jmax (la, lb) + 0.05) / (juce::jmin (la, lb) + 0.05);
}

struct Measure
{
    juce::Colour background, text;
    // A ratio of 1 means that nothing stood out from the background; text is then left unset.
    double ratio = 1.0;
};

/** The most common colour of the picture and the pixel that differs most from it. */
Measure measure (const juce::Image& image)
{
    // Colours are counted by their opaque value, so pixels that differ only in alpha are one
    // entry. An invalid image has no pixels and leaves the ratio at 1.
    std::map<juce::uint32, int> counts;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            ++counts[image.getPixelAt (x, y).withAlpha (1.0f).getARGB()];

    Measure m;
    int most = 0;
    // On a tie the colour with the lower value wins, because the map is sorted and only a larger
    // count replaces it.
    for (auto& [argb, n] : counts)
        if (n > most)
            most = n, m.background = juce::Colour (argb);

    for (auto& [argb, n] : counts)
        if (const auto r = contrast (juce::Colour (argb), m.background); r > m.ratio)
            m.ratio = r, m.text = juce::Colour (argb);
    return m;
}

/** A picture of part of a component as it paints itself on an opaque base. */
juce::Image snapshot (juce::Component& component, juce::Rectangle<int> area, juce::Colour base)
{
    // Areas that the component doesn't paint show the base. The tests mostly pass magenta, so a
    // missing background appears as a colour that no widget is likely to use.
    juce::Image image (juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
    juce::Graphics g (image);
    g.fillAll (base);
    g.drawImageAt (component.createComponentSnapshot (area, true), 0, 0);
    return image;
}

template <typename Type>
Type* findChild (juce::Component& parent)
{
    // Tests each child before searching below it, and returns the first match on the way down, or
    // null.
    for (auto* child : parent.getChildren())
    {
        if (auto* found = dynamic_cast<Type*> (child))
            return found;
        if (auto* deeper = findChild<Type> (*child))
            return deeper;
    }
    return nullptr;
}

class FrameworkWidgetContrastTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Skipping in SetUp also keeps the test body from running.
        if (! TestHelpers::hasDisplay())
            GTEST_SKIP() << "needs a display";
        // One file and one folder give the chooser something to list, so its first row has text.
        ASSERT_TRUE (folder.getHome().getChildFile ("Tour Show.rack2").replaceWithText ("x"));
        ASSERT_TRUE (folder.getHome().getChildFile ("Rehearsal").createDirectory());
    }

    /** The chooser's dialog around a browser, as the framework's own file
        chooser builds it, with its listing read. */
    struct Chooser
    {
        Chooser (const juce::File& folder, int extraFlags)
            : browser (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles | extraFlags,
                       folder, nullptr, nullptr),
              box ("Save project", {}, browser, false, browser.findColour (juce::AlertWindow::backgroundColourId))
        {
            // Sizing the box lays out the browser inside it; without a size there would be nothing
            // to paint.
            box.setSize (600, 500);
        }

        // The box refers to the browser, so the browser must be declared first: it is then built
        // before the box and destroyed after it.
        juce::FileBrowserComponent browser;
        juce::FileChooserDialogBox box;
    };

    /** The first row of a list or tree, right of its icon, once the folder
        has been listed and painted. */
    static juce::Image firstRow (juce::Component& display, int rowHeight, juce::Colour base)
    {
        // Starts at 34 to leave out the icon, whose colours could pass for readable text. The
        // width is at most 200 and keeps clear of the right edge.
        const juce::Rectangle<int> row (34, 0, juce::jmin (200, display.getWidth() - 50), rowHeight);
        juce::Image picture;
        // The folder is listed in the background and reaches the display through messages, so the
        // loop must run until a picture has something on it. After five seconds the last picture
        // is returned as it is, and its ratio of 1 fails the check later.
        TestHelpers::runMessageLoopUntil ([&] {
            picture = snapshot (display, row, base);
            return measure (picture).ratio > 1.0;
        }, 5000);
        return picture;
    }

    ScopedDefaultLook<VelarionLook> look;
    TemporaryAppDataFolder folder;
};
} // namespace

TEST_F (FrameworkWidgetContrastTest, EveryFrameworkWidgetShowsItsTextReadably)
{
    struct Case
    {
        const char* what;
        // Runs only when the loop below reaches the case. The lambdas capture the widgets by
        // reference, so the widgets must live until the loop ends.
        std::function<juce::Image()> paint;
    };

    Chooser list (folder.getHome(), 0);
    Chooser tree (folder.getHome(), juce::FileBrowserComponent::useTreeView);

    juce::AlertWindow nameBox ("Rename Project", {}, juce::MessageBoxIconType::NoIcon);
    nameBox.addTextEditor ("NameBox", "Tour Show", "New Name");
    nameBox.addButton ("OK", 1);

    // Never shown; it serves only to find the look that draws the tooltip.
    juce::TooltipWindow tooltip (nullptr, 0);

    struct Panel : juce::Component
    {
        // Fills the whole area, so the widgets on it, which may not paint a background of their
        // own, are measured against the colour they really sit on.
        void paint (juce::Graphics& g) override { g.fillAll (colourPanelBackground); }
    };
    Panel panel;
    panel.setSize (400, 300);
    juce::GroupComponent group ("group", "Audio Inputs");
    group.setBounds (10, 10, 200, 60);
    juce::HyperlinkButton link ("The manual", juce::URL ("http://localhost/"));
    link.setBounds (10, 80, 200, 24);
    juce::TextPropertyComponent property (juce::Value (juce::var ("48000")), "Sample Rate", 20, false);
    property.setBounds (10, 110, 300, 25);
    // The casts give the list one element type. The panel doesn't own its children, which are
    // declared after it and leave it when they are destroyed.
    for (juce::Component* c : { (juce::Component*) &group, (juce::Component*) &link, (juce::Component*) &property })
        panel.addAndMakeVisible (c);

    juce::ApplicationCommandManager commands;
    struct Target : juce::ApplicationCommandTarget
    {
        juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
        void getAllCommands (juce::Array<juce::CommandID>& ids) override { ids.add (1); }
        void getCommandInfo (juce::CommandID, juce::ApplicationCommandInfo& info) override
        {
            info.setInfo ("Wire View", "Wire View", "View Modes", 0);
        }
        bool perform (const InvocationInfo&) override { return true; }
    } target;
    // Registered before the editor is made, so its tree has a command and a category to show.
    commands.registerAllCommandsForTarget (&target);
    juce::KeyMappingEditorComponent shortcuts (*commands.getKeyMappings(), true);
    shortcuts.setBounds (0, 0, 400, 300);
    Panel shortcutsDialog; // the editor fills its tree once it has a parent
    shortcutsDialog.setSize (400, 300);
    shortcutsDialog.addAndMakeVisible (shortcuts);

    const Case cases[] = {
        { "file chooser list", [&] {
              auto* display = findChild<juce::FileListComponent> (list.browser);
              // Without a display component an empty image is returned, which fails the validity
              // check instead of crashing.
              return display != nullptr ? firstRow (*display, display->getRowHeight(), juce::Colours::magenta)
                                        : juce::Image();
          } },
        { "file chooser tree", [&] {
              auto* display = findChild<juce::FileTreeComponent> (tree.browser);
              return display != nullptr ? firstRow (*display, 20, juce::Colours::magenta)
                                        : juce::Image();
          } },
        { "file chooser's \"file:\" label on its dialog", [&] {
              // The first label among the browser's direct children is taken. Its bounds are
              // converted to the dialog's coordinates, because the dialog paints the background
              // behind it and so is the component to picture.
              for (auto* child : list.browser.getChildren())
                  if (auto* label = dynamic_cast<juce::Label*> (child))
                      return snapshot (list.box, list.box.getLocalArea (&list.browser, label->getBounds()),
                                       juce::Colours::magenta);
              return juce::Image();
          } },
        { "text editor in a dialog", [&] {
              auto* editor = nameBox.getTextEditor ("NameBox");
              return snapshot (nameBox, editor->getBounds(), juce::Colours::magenta);
          } },
        { "tooltip", [&] {
              juce::Image image (juce::Image::ARGB, 200, 24, true);
              juce::Graphics g (image);
              // The look draws straight into the image, so no tooltip window has to open.
              tooltip.getLookAndFeel().drawTooltip (g, "Shows an estimate of the DSP resources used", 200, 24);
              return image;
          } },
        { "group box title", [&] { return snapshot (panel, { 10, 10, 200, 16 }, juce::Colours::magenta); } },
        { "link", [&] { return snapshot (panel, link.getBounds(), juce::Colours::magenta); } },
        { "property row name", [&] { return snapshot (panel, property.getBounds().withWidth (100), juce::Colours::magenta); } },
        { "key-mapping editor", [&] {
              return snapshot (shortcuts, { 0, 0, 300, 60 }, colourPanelBackground);
          } },
    };

    for (const auto& c : cases)
    {
        // Adds the case's name to a failure of any check below, which would otherwise not tell the
        // widget.
        SCOPED_TRACE (c.what);
        const auto picture = c.paint();
        // This ends the whole test, so the cases after a missing widget are not measured.
        ASSERT_TRUE (picture.isValid());
        const auto m = measure (picture);
        // 4.5 is the contrast the accessibility guidelines ask for in normal text. The message is
        // built only on failure, so pictures are saved only for failing cases. The file name keeps
        // just the lower-case letters: "file chooser list" becomes "filechooserlist.png".
        EXPECT_GE (m.ratio, 4.5) << hex (m.text) << " on " << hex (m.background) << ", saved as "
                                 << saveArtefact (picture, juce::String (c.what).retainCharacters (
                                                               "abcdefghijklmnopqrstuvwxyz")
                                                               + ".png")
                                        .getFullPathName();
    }
}
