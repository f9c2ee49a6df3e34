// The chooser in a real call-out box on the screen, driven by keys through
// its window, as the root component installs it for every choice of a
// plug-in.

#include "ChooserTestSupport.h"
#include "engine/chains/ChainManager.h"
#include "engine/chains/ProcessorChain.h"
#include "engine/hosting/PluginContainer.h"
#include "engine/AudioCore.h"
#include "plugins/TestPlugins.h"
#include "ui/shell/UiComponentRig.h"
#include "ui/shell/VelarionProcess.h"
#include "library/plugins/PluginSlots.h"
#include <memory>
#include <vector>

namespace
{
/** Hands every question to the scripted prompts, except the call-out,
    which really runs on the screen. */
struct OnScreenCallOuts : PromptService
{
    explicit OnScreenCallOuts (PromptService& scriptedPrompts) : scripted (scriptedPrompts) { install (this); }
    ~OnScreenCallOuts() override { install (&scripted); }

    int showAlert (const Alert& a) override { return scripted.showAlert (a); }
    bool askForName (const juce::String& t, const juce::String& l, juce::String& n) override
    {
        return scripted.askForName (t, l, n);
    }
    std::optional<juce::File> chooseFileToOpen (const juce::String& t, const juce::File& i, const juce::String& p) override
    {
        return scripted.chooseFileToOpen (t, i, p);
    }
    std::optional<juce::File> chooseFileToSave (const juce::String& t, const juce::File& i, const juce::String& p) override
    {
        return scripted.chooseFileToSave (t, i, p);
    }
    std::optional<juce::Array<juce::File>> chooseFolders (const juce::String& t, const juce::Array<juce::File>& i) override
    {
        return scripted.chooseFolders (t, i);
    }
    int showMenu (const juce::PopupMenu& m) override { return scripted.showMenu (m); }
    int showDialog (const juce::String& n, juce::Component& c) override { return scripted.showDialog (n, c); }

    PromptService& scripted;
};

/** Runs steps inside the call-out's modal loop, one a timer tick each
    until it reports done.  The box (or whatever else is modal) is closed
    when the steps take far longer than they should, so that a broken step
    fails the test, saying which step, instead of hanging it. */
class StepsInTheBox : private juce::Timer
{
public:
    using Step = std::function<bool (juce::CallOutBox&, PluginMenuComponent&)>;

    explicit StepsInTheBox (std::vector<Step> stepsToRun) : steps (std::move (stepsToRun)) { startTimer (20); }
    ~StepsInTheBox() override { stopTimer(); }

    bool allDone() const { return next == steps.size(); }
    juce::Rectangle<int> chooserSize;

private:
    void timerCallback() override
    {
        auto* modal = juce::Component::getCurrentlyModalComponent();
        auto* box = dynamic_cast<juce::CallOutBox*> (modal);
        auto* chooser = box != nullptr ? dynamic_cast<PluginMenuComponent*> (box->getChildComponent (0)) : nullptr;

        if (juce::Time::getMillisecondCounter() - started > (juce::uint32) TestHelpers::generousMs (5000))
        {
            if (allDone())
                ADD_FAILURE() << "the call-out stayed open after the last step";
            else
                ADD_FAILURE() << "step " << next << " never finished"
                              << (chooser == nullptr ? " (the chooser's call-out never came up)" : "");
            stopTimer();
            if (modal != nullptr)
                modal->exitModalState (0);
            return;
        }
        // (The timer runs on until the box has gone, so that a box that
        // stays open fails the test instead of hanging it.)
        if (chooser == nullptr)
        {
            if (allDone())
                stopTimer();
            return;
        }
        chooserSize = chooser->getLocalBounds();
        if (next < steps.size() && steps[next] (*box, *chooser))
            ++next;
    }

    std::vector<Step> steps;
    size_t next = 0;
    juce::uint32 started = juce::Time::getMillisecondCounter();
};

/** The user's keys as the box's window receives them. */
bool press (juce::CallOutBox& box, const juce::KeyPress& key)
{
    if (auto* peer = box.getPeer())
        peer->handleKeyPress (key);
    return true;
}

StepsInTheBox::Step waitForTheSearchField()
{
    return [] (juce::CallOutBox&, PluginMenuComponent& chooser) {
        return chooser.getSearchField().hasKeyboardFocus (false);
    };
}

StepsInTheBox::Step pluginChooserCallOutType (const juce::String& text)
{
    return [text] (juce::CallOutBox& box, PluginMenuComponent&) {
        for (auto c : text)
            press (box, juce::KeyPress ((int) c, {}, c));
        return true;
    };
}

/** Puts the text into the search field as if typed, without keys. */
StepsInTheBox::Step search (const juce::String& text)
{
    return [text] (juce::CallOutBox&, PluginMenuComponent& chooser) {
        chooser.getSearchField().setText (text, true);
        return true;
    };
}

/** Waits until the named plug-in's row is the selected one, or in the
    thumbnail view its thumbnail the highlighted one. */
StepsInTheBox::Step waitForTheSelected (const juce::String& name)
{
    return [name] (juce::CallOutBox&, PluginMenuComponent& chooser) {
        auto& tree = chooser.getTree();
        if (auto* thumbnails = tree.getHighlightedRow())
            return thumbnails->getPlugins()[thumbnails->getHighlighted()]->name == name;
        auto* row = dynamic_cast<PluginListTree::PluginListItem*> (tree.getSelectedItem (0));
        return row != nullptr && row->getDescription().name == name;
    };
}

/** A call-out box that points at the area under the mouse ignores Escape
    and clicks outside it for its first 200 ms (the framework's guard for
    touch screens): a dismissal sent earlier is lost and the box stays
    open.  Waits until the box has been up for longer than that. */
StepsInTheBox::Step waitUntilTheBoxTakesADismissal()
{
    auto firstTry = std::make_shared<juce::uint32> (0);
    return [firstTry] (juce::CallOutBox&, PluginMenuComponent&) {
        const auto now = juce::Time::getMillisecondCounter();
        if (*firstTry == 0)
            *firstTry = now;
        return now - *firstTry > 250;
    };
}

StepsInTheBox::Step key (int code)
{
    return [code] (juce::CallOutBox& box, PluginMenuComponent&) { return press (box, juce::KeyPress (code)); };
}

class PluginChooserCallOutTest : public UiComponentTestBase
{
protected:
    void SetUp() override
    {
        UiComponentTestBase::SetUp();
        if (IsSkipped())
            return;
        // Text rows: the search selects the first match.
        ProgramSettings::get().setValue (SettingsKeys::PluginMenuViewType, 0);

        auto& plugins = dataModule->getPluginManager();
        gain = TestPlugins::describe (plugins.getFormatManager(), PluginFormatList::vst3Index, "VelarionTestGain");
        transpose =
            TestPlugins::describe (plugins.getFormatManager(), PluginFormatList::vst3Index, "VelarionTestTranspose");
        if (gain == nullptr || transpose == nullptr)
            GTEST_SKIP() << "the test plug-ins are not built";
        plugins.getKnownList().addType (*gain);
        plugins.getKnownList().addType (*transpose);
        window->setVisible (true);
    }

    std::unique_ptr<juce::PluginDescription> gain, transpose;
};
} // namespace

TEST_F (PluginChooserCallOutTest, ASearchTheArrowKeysAndReturnAddThePluginToTheChain)
{
    const XWindows::KeyboardLock keyboard; // the chooser's window needs the keyboard focus
    auto* chain = dataModule->getAudioCore()->getChainManager().createChain ("Strings", {}, false, {}, false);
    ASSERT_NE (chain, nullptr);

    // In both views (thumbnails are the default) the search selects the
    // first match, the arrow keys move on from the search field, and
    // Return adds the one moved to, or the first match without a move.
    struct Case
    {
        int view;
        bool moveDown;
    };
    for (const auto& c : { Case { 1, false }, Case { 1, true }, Case { 0, false }, Case { 0, true } })
    {
        SCOPED_TRACE ((c.view == 0 ? "text" : "thumbnails") + std::string (c.moveDown ? ", Down" : ""));
        ProgramSettings::get().setValue (SettingsKeys::PluginMenuViewType, c.view);
        OnScreenCallOuts screen (prompts);
        std::vector<StepsInTheBox::Step> keys { waitForTheSearchField(), pluginChooserCallOutType ("velarion"),
                                                waitForTheSelected ("VelarionTestGain") };
        if (c.moveDown)
            keys.insert (keys.end(), { key (juce::KeyPress::downKey), waitForTheSelected ("VelarionTestTranspose") });
        keys.push_back (key (juce::KeyPress::returnKey));
        StepsInTheBox steps (std::move (keys));
        auto* added = dataModule->getPluginSlots().chooseAndAddPlugin (ui->getScreenBounds(), chain);

        EXPECT_TRUE (steps.allDone());
        EXPECT_EQ (steps.chooserSize, juce::Rectangle<int> (600, 600));
        ASSERT_NE (added, nullptr);
        EXPECT_EQ (added->getOwnerChain(), chain);
        EXPECT_TRUE (added->getPluginDescription().isDuplicateOf (c.moveDown ? *transpose : *gain));
        EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
    }
    EXPECT_EQ (chain->getNumPlugins(), 4);
}

TEST_F (PluginChooserCallOutTest, ClosingWithoutAPickReplacesNothing)
{
    const XWindows::KeyboardLock keyboard; // Escape goes to the focused search field
    auto* slot = dataModule->getPluginSlots().addPlugin (*gain, true, nullptr);
    ASSERT_NE (slot, nullptr);
    juce::WeakReference<PluginContainer> kept (slot);

    // Escape after a search (which selected a match), or a click outside.
    const StepsInTheBox::Step closings[] = {
        key (juce::KeyPress::escapeKey),
        [] (juce::CallOutBox& box, PluginMenuComponent&) {
            box.inputAttemptWhenModal();
            return true;
        },
    };

    for (const auto& close : closings)
    {
        OnScreenCallOuts screen (prompts);
        StepsInTheBox steps ({ waitForTheSearchField(), search ("transp"), waitForTheSelected ("VelarionTestTranspose"),
                               waitUntilTheBoxTakesADismissal(), close });
        slot->performContextMenuItem (PluginContainer::replaceItem, ui->getScreenBounds());

        EXPECT_TRUE (steps.allDone());
        // 60 % of the main window's width, 70 % of its height.
        EXPECT_EQ (steps.chooserSize, juce::Rectangle<int> (600, 490));
        ASSERT_NE (kept.get(), nullptr) << "the plug-in was replaced";
        EXPECT_TRUE (kept->getPluginDescription().isDuplicateOf (*gain));
        EXPECT_EQ (dataModule->getPluginManager().getLoadedPlugins().size(), 1);
        EXPECT_EQ (prompts.getNumPending(), 0);
        TestHelpers::runMessageLoopUntil ([] { return juce::Component::getCurrentlyModalComponent() == nullptr; });
    }
}
