// The built Velarion as a new user meets it, checked from outside: a
// template is never written over by "Save", a rename leaves the new name in
// the recent list, quitting is quick (the time is printed), and standard
// error carries no X or JACK error lines.
#include "base/AppData.h"
#include "library/DataModule.h"
#include "library/plugins/PluginManager.h"
#include "library/project/ProjectTestRig.h"
#include "library/project/VrProject.h"
#include "support/TemporaryAppDataFolder.h"
#include "ui/FakeMouse.h"
#include "ui/shell/VelarionProcessTest.h"
#include <gtest/gtest.h>
#include <X11/keysym.h>
#include <csignal>
#include <iostream>

namespace
{
class VelarionFirstMinutes : public VelarionProcessTest
{
protected:
    /** A project written by the program's own project code (a template when asked). */
    static void writeProject (const juce::File& file, bool asTemplate, const juce::String& description = {})
    {
        TemporaryAppDataFolder elsewhere;
        DataModule::Ptr module = new DataModule (std::make_unique<PluginManager>());
        module->getProject().setDescription (description);
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (module->getProject().doSaveProject (file, false, asTemplate).wasOk());
    }

    static unsigned long mainWindowOf (VelarionProcess& velarion)
    {
        for (const auto& w : velarion.windows ("Velarion"))
            if (w.width > 700)
                return w.id;
        return 0;
    }

    /** Types the key into the main window (again when another test's window
        took the focus as it went out) until the condition holds. */
    static bool keyUntil (VelarionProcess& velarion, unsigned long keysym, unsigned long modifier,
                          const std::function<bool()>& condition)
    {
        VelarionProcess::waitUntil ([&] { return ! velarion.hasSplash(); }, 10000);
        for (int attempt = 0; attempt < 5; ++attempt)
        {
            if (! XWindows::sendKey (mainWindowOf (velarion), keysym, modifier))
                return false;
            if (VelarionProcess::waitUntil (condition, 4000))
                return true;
        }
        return false;
    }

    static juce::String recentProjects (VelarionProcess& velarion)
    {
        return velarion.dataFile ("RecentProjects.xml").loadFileAsString();
    }

    /** The lines of standard error that are X errors (the framework's debug
        builds print them) or the JACK library's error block.  (A debug
        build of the framework also traces "Unable to connect to JACK
        server" when it finds none: that one line is its own note.) */
    static juce::StringArray errorLines (VelarionProcess& velarion)
    {
        juce::StringArray lines, errors;
        lines.addLines (velarion.process().getStdErr());
        for (const auto& line : lines)
            for (const auto* sign : { "X returned", "BadAtom", "X Error", "Cannot connect to server",
                                      "jack server is not running", "JackShm", "JackClient" })
                if (line.containsIgnoreCase (sign))
                {
                    errors.add (line);
                    break;
                }
        return errors;
    }

    /** Quits with a signal, prints how long the process took to end and
        returns whether it ended cleanly within the limit. */
    static bool quitTimed (VelarionProcess& velarion, const char* what, int signal = SIGTERM)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        velarion.signal (signal);
        const bool ended = velarion.waitForExit (quitLimitMs);
        std::cout << "[ quit time ] " << what << ": "
                  << juce::String ((juce::Time::getMillisecondCounterHiRes() - start) / 1000.0, 3) << " s"
                  << std::endl;
        return ended && velarion.process().exitedWith (0);
    }
};
} // namespace

TEST_F (VelarionFirstMinutes, AProjectFromATemplateIsSavedUnderANewNameAndTheTemplateStaysAsItWas)
{
    const XWindows::KeyboardLock keyboard; // this test types
    VelarionProcess velarion;
    const auto templateFile = velarion.dataFile ("Templates/Tour.RACK2");
    writeProject (templateFile, true, "Four chains for the tour");
    const auto templateBefore = templateFile.loadFileAsString();
    juce::MemoryBlock bytesBefore;
    ASSERT_TRUE (templateFile.loadFileAsData (bytesBefore));

    // "Save" asks for a file: the reply names one beside the home folder.
    const auto saved = velarion.getHome().getChildFile ("Tour Night.rack2");
    velarion.writeReplies ("<PromptReplies><Reply file=\"" + saved.getFullPathName() + "\"/></PromptReplies>");

    ASSERT_TRUE (startAndSettle (velarion, { templateFile.getFullPathName() }));
    ASSERT_TRUE (keyUntil (velarion, XK_s, XK_Control_L, [&] { return saved.existsAsFile(); }))
        << velarion.describe();

    const auto asked = velarion.askedQuestions();
    ASSERT_EQ (asked.size(), 1) << asked.joinIntoString ("\n");
    EXPECT_TRUE (asked[0].startsWith ("save")) << asked[0];

    juce::MemoryBlock bytesAfter;
    ASSERT_TRUE (templateFile.loadFileAsData (bytesAfter));
    EXPECT_TRUE (bytesAfter == bytesBefore) << "the template was written over";
    EXPECT_TRUE (VelarionProcess::waitUntil ([&] { return recentProjects (velarion).contains (saved.getFullPathName()); },
                                             5000));
    EXPECT_FALSE (recentProjects (velarion).contains ("Tour.RACK2")) << recentProjects (velarion);

    EXPECT_TRUE (quitTimed (velarion, "after saving a project made from a template")) << velarion.describe();
}

TEST_F (VelarionFirstMinutes, ARenamedProjectIsListedUnderItsNewNameOnly)
{
    const XWindows::KeyboardLock keyboard; // this test types
    VelarionProcess velarion;
    const auto show = velarion.getHome().getChildFile ("Show.rack2");
    writeProject (show, false);

    // "Rename Project" has no default key: the user gives it F9.
    velarion.getDataFolder().createDirectory();
    {
        juce::XmlElement mappings ("KEYMAPPINGS");
        mappings.setAttribute ("basedOnDefaults", "1");
        auto* mapping = mappings.createNewChildElement ("MAPPING");
        mapping->setAttribute ("commandId", "100016");
        mapping->setAttribute ("description", "Rename Project");
        mapping->setAttribute ("key", "F9");
        ASSERT_TRUE (mappings.writeTo (velarion.dataFile ("KeyCommands.xml")));
    }
    velarion.writeReplies ("<PromptReplies><Reply text=\"Encore\"/></PromptReplies>");

    ASSERT_TRUE (startAndSettle (velarion, { show.getFullPathName() }));
    ASSERT_TRUE (VelarionProcess::waitUntil ([&] { return recentProjects (velarion).contains ("Show.rack2"); }, 10000));

    const auto encore = show.getSiblingFile ("Encore.rack2");
    ASSERT_TRUE (keyUntil (velarion, XK_F9, 0, [&] { return encore.existsAsFile(); })) << velarion.describe();
    const auto asked = velarion.askedQuestions();
    ASSERT_EQ (asked.size(), 1);
    EXPECT_TRUE (asked[0].contains ("Rename Project")) << asked[0];
    EXPECT_FALSE (show.exists());
    EXPECT_TRUE (VelarionProcess::waitUntil ([&] {
        return recentProjects (velarion).contains (encore.getFullPathName())
               && ! recentProjects (velarion).contains (show.getFullPathName());
    }, 5000)) << recentProjects (velarion);

    EXPECT_TRUE (quitTimed (velarion, "after a rename")) << velarion.describe();
}

TEST_F (VelarionFirstMinutes, QuitIsQuickAndStandardErrorCarriesNoXOrJackErrors)
{
    const XWindows::KeyboardLock keyboard; // this test types
    // No JACK server under this name: the device types find none.
    juce::StringPairArray environment;
    environment.set ("JACK_DEFAULT_SERVER", "velarion-none-" + juce::String (juce::Random::getSystemRandom().nextInt()));

    VelarionProcess velarion;
    ASSERT_TRUE (startAndSettle (velarion, {}, environment));

    // A short session: the view modes, a few seconds of idling.
    for (const auto key : { XK_F7, XK_F8, XK_F6, XK_F5 })
        ASSERT_TRUE (XWindows::sendKey (mainWindowOf (velarion), key));
    juce::Thread::sleep (3000);

    // Ctrl+Q in the window, as a user quits (typed again if the focus was
    // elsewhere as it went out).
    // (A wait for the exit kills at its limit, so the retries only look.)
    double start = 0.0;
    bool exited = false;
    for (int attempt = 0; attempt < 3 && ! exited; ++attempt)
    {
        start = juce::Time::getMillisecondCounterHiRes();
        ASSERT_TRUE (XWindows::sendKey (mainWindowOf (velarion), XK_q, XK_Control_L));
        exited = VelarionProcess::waitUntil ([&] { return ! velarion.process().isRunning(); }, 5000);
    }
    ASSERT_TRUE (velarion.waitForExit (quitLimitMs)) << velarion.describe();
    std::cout << "[ quit time ] Ctrl+Q on an empty rig: "
              << juce::String ((juce::Time::getMillisecondCounterHiRes() - start) / 1000.0, 3) << " s" << std::endl;
    EXPECT_TRUE (velarion.process().exitedWith (0)) << velarion.describe();

    EXPECT_EQ (errorLines (velarion).joinIntoString ("\n"), "") << velarion.process().getStdErr();
    EXPECT_TRUE (velarion.process().getStdErr().contains ("Project: ")) << "standard error was read";
}

TEST_F (VelarionFirstMinutes, ARigOfSixteenChainsQuitsQuickly)
{
    VelarionProcess velarion;
    const auto show = velarion.getHome().getChildFile ("Sixteen.rack2");
    {
        TemporaryAppDataFolder elsewhere;
        {
            ProjectTestRig rig;
            if (rig.gainType() == nullptr)
                GTEST_SKIP() << "the test gain plug-in is not built";
            for (int i = 0; i < 16; ++i)
            {
                auto* chain = rig.dataModule->getAudioCore()->getChainManager().createChain (
                    "Chain " + juce::String (i + 1), {}, false, {}, false);
                ASSERT_NE (chain, nullptr);
                ASSERT_NE (rig.addGain (chain), nullptr);
                ASSERT_NE (rig.addGain (chain), nullptr);
            }
            ASSERT_TRUE (rig.project->doSaveProject (show, false, false).wasOk());

            // The program knows the plug-in as the rig does (none is missing).
            velarion.getDataFolder().createDirectory();
            juce::PropertiesFile known (velarion.dataFile ("Plugins.xml"), appDataPropertiesOptions());
            const auto list = rig.dataModule->getPluginManager().getKnownList().createXml();
            known.setValue ("KnownPluginList", list.get());
            ASSERT_TRUE (known.save());
        }
    }

    ASSERT_TRUE (startAndSettle (velarion, { show.getFullPathName() }));
    ASSERT_TRUE (VelarionProcess::waitUntil ([&] {
        return (velarion.process().getStdErr() + velarion.dataFile ("CrashLogs/debuglog.txt").loadFileAsString())
            .contains ("loadProject - done");
    }, startLimitMs)) << velarion.describe();
    juce::Thread::sleep (1000);

    EXPECT_TRUE (quitTimed (velarion, "16 chains of two test plug-ins")) << velarion.describe();
}

// A quit asked while a file chooser is open (a signal during the first Save
// of an untitled project) closes the chooser as cancelled and asks "Save
// Project?" in the open.  Asked from inside the chooser's loop, the
// question stayed hidden under the chooser, which took no input, and the
// program never ended.
TEST_F (VelarionFirstMinutes, AQuitWhileTheSaveChooserIsOpenClosesItAndAsksInTheOpen)
{
    const XWindows::KeyboardLock keyboard; // this test types
    VelarionProcess velarion;
    ASSERT_TRUE (startAndSettle (velarion));

    // A chain added makes the project one to save.
    std::vector<XWindows::Window> settings;
    ASSERT_TRUE (keyUntil (velarion, XK_c, XK_Control_L,
                           [&] { return ! (settings = velarion.windows ("Chain Settings")).empty(); }))
        << velarion.describe();
    FakeMouse mouse;
    mouse.click ({ settings.back().x + 345, settings.back().y + 438 }); // its "OK"
    ASSERT_TRUE (VelarionProcess::waitUntil ([&] { return velarion.windows ("Chain Settings").empty(); }, 20000))
        << "the chain settings stayed open";

    ASSERT_TRUE (keyUntil (velarion, XK_s, XK_Control_L, [&] { return ! velarion.windows ("Save project").empty(); }))
        << velarion.describe();
    velarion.signal (SIGTERM);
    EXPECT_TRUE (VelarionProcess::waitUntil (
        [&] { return velarion.windows ("Save project").empty() && ! velarion.windows ("Save Project?").empty(); },
        20000))
        << "the chooser: " << velarion.windows ("Save project").size()
        << ", the question: " << velarion.windows ("Save Project?").size();
    EXPECT_TRUE (velarion.process().isRunning()) << "the changed project was closed without asking";
}
