// Chain files through the chain's context menu: a chain of hosted test
// plug-ins (VST3 and VST2) saved and loaded into another chain, any root
// name accepted, damaged files leaving the chain as it was, a failed save
// keeping the old file, and a missing plug-in dropped after asking.
#include "engine/support/ChainManagerTestSupport.h"
#include "engine/ids/ProjectIds.h"
#include "support/Deadline.h"
#include "support/FifoTrap.h"
#include "support/HostileXml.h"
#include "support/TestHelpers.h"
#include "library/plugins/PluginSlots.h"

namespace
{
/** The text with the first value of the attribute replaced. */
juce::String withAttribute (const juce::String& text, const juce::String& name, const juce::String& value)
{
    // The leading space keeps a search for a short name from matching the tail of a longer one
    // that ends the same way. The attribute's first occurrence in the text is the one changed, so
    // callers who want a later one must cut the text first.
    const auto at = text.indexOf (" " + name + "=\"");
    // An attribute that is absent gives an empty string instead of the unchanged text, so that a
    // test case built on a wrong name can be noticed by its caller.
    if (at < 0)
        return {};
    // The 3 covers the space, the equals sign and the opening quote. With the match at 10 and the
    // nine letters of DelayMode, the value starts at 10 + 9 + 3 = 22.
    const auto start = at + name.length() + 3;
    // The closing quote is searched from the start of the old value and stays in the text. The new
    // value goes in as it is, without XML escaping.
    return text.substring (0, start) + value + text.substring (text.indexOfChar (start, '"'));
}

struct ChainFileTest : ::testing::Test
{
    // This only names the folder and does not create it. Tests that write a file there before any
    // save create the folder first.
    juce::File folder() const { return rig.appData.getHome().getChildFile ("chains"); }

    /** Through the chain menu's item; with expectAlert the alert that follows is
        answered with "OK". */
    void save (ProcessorChain* chain, const juce::File& file, bool expectAlert = false)
    {
        // The answers are queued before the menu item runs, because it asks for them while it is
        // running. A queued answer that is never asked for stays pending, which the tests check
        // with getNumPending.
        rig.prompts.replyFile (file);
        if (expectAlert)
            rig.prompts.replyAlert (1);
        rig.manager.performChainMenuItem (chain, ChainManager::saveToFileItem);
    }

    void load (ProcessorChain* chain, const juce::File& file, bool expectAlert = false)
    {
        // At most one alert can be answered this way. Tests that expect more prompts queue the
        // replies themselves and call the menu item directly.
        rig.prompts.replyFile (file);
        if (expectAlert)
            rig.prompts.replyAlert (1);
        rig.manager.performChainMenuItem (chain, ChainManager::loadFromFileItem);
    }

    /** A stereo chain of gain and latency plug-ins in one format. */
    ProcessorChain* buildSource (int format)
    {
        // Loading a chain file needs the plug-ins to be known to the rig. Adding a slot by hand
        // does not: other tests call addSlot without this step.
        rig.know (format, "VelarionTestGain");
        rig.know (format, "VelarionTestLatency");
        auto* chain = rig.chain ("Guitar");
        setGain (*rig.addSlot (*chain, format, "VelarionTestGain"), 0.3f);
        // Bypassing just the second slot lets a test see that the flag comes back on the right
        // plug-in.
        rig.addSlot (*chain, format, "VelarionTestLatency")->setBypassed (true, false);
        chain->setColour (juce::Colour (0xff123456));
        chain->setOutputGain (0.5f);
        // 5 ms comes to 240 samples in this rig, 48 samples to the millisecond, and the round trip
        // test expects that number.
        chain->setManualDelayMs (5.0f);
        chain->setDelayMode (ProcessorChain::manualDelay);
        return chain;
    }

    int numAlertsTitled (const juce::String& title) const
    {
        // The count covers every prompt since the rig was made, since nothing here clears the
        // record. A test that loads repeatedly must compare with the count it took before.
        int n = 0;
        for (auto& asked : rig.prompts.getAsked())
            n += asked.kind == "alert" && asked.title == title ? 1 : 0;
        return n;
    }

    // GoogleTest builds a new fixture for each test, so chains, prompts and files start fresh
    // there. Loops inside one test share this rig.
    ChainRig rig;
};
} // namespace

// Saves a chain, checks the layout of the file, then loads it into a chain that already has a
// plug-in. The loaded chain must take over the sound settings and plug-ins of the source but keep
// its own identity.
TEST_F (ChainFileTest, HostedPluginsMakeTheRoundTripInBothFormats)
{
    for (const int format : { PluginFormatList::vst3Index, PluginFormatList::vstIndex })
    {
        SCOPED_TRACE (PluginFormatList::getFormatName (format).toStdString());
        auto* source = buildSource (format);
        // Both formats run in the same rig and folder, so the format number in the name keeps the
        // two files apart.
        const auto file = folder().getChildFile ("guitar" + juce::String (format) + ".chain");
        save (source, file);

        ASSERT_TRUE (file.existsAsFile());
        EXPECT_TRUE (file.loadFileAsString().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
        auto xml = juce::parseXML (file);
        ASSERT_NE (xml, nullptr);
        EXPECT_TRUE (xml->hasTagName ("VelarionChain"));
        // The order matters to the next checks, which fetch the settings as child 0 and the
        // plug-ins as child 1.
        ASSERT_EQ (xml->getNumChildElements(), 2);
        EXPECT_TRUE (xml->getChildElement (0)->hasTagName ("ChainSettings"));
        EXPECT_TRUE (xml->getChildElement (1)->hasTagName ("ChainPlugins"));
        // One element per slot: the gain plug-in first, then the latency plug-in.
        EXPECT_EQ (xml->getChildElement (1)->getNumChildElements(), 2);

        // Into another chain, which had a plug-in of its own.
        auto* target = rig.chain ("Target");
        // The id and order index are noted before the load, because the file also carries those of
        // the source chain, which still exists in the rig.
        const int targetId = target->getProcessorId();
        const int targetOrder = target->getOrderIndex();
        // This plug-in must be replaced, not added to: the target has 2 plug-ins after the load,
        // not 3.
        rig.addSlot (*target, format, "VelarionTestGain");
        load (target, file);

        EXPECT_EQ (target->getProcessorId(), targetId);
        EXPECT_EQ (target->getName(), "Target");
        EXPECT_EQ (target->getOrderIndex(), targetOrder);
        EXPECT_EQ (target->getColour(), juce::Colour (0xff123456));
        EXPECT_FLOAT_EQ (target->getOutputGain(), 0.5f);
        EXPECT_EQ (target->getDelayMode(), ProcessorChain::manualDelay);
        // The 5 ms stored in the file, turned into samples: 5 x 48 = 240.
        EXPECT_EQ (target->getDelaySamples(), 240);
        EXPECT_EQ (target->getTotalNumInputChannels(), 2);

        ASSERT_EQ (target->getNumPlugins(), 2);
        for (int i = 0; i < 2; ++i)
        {
            // The same plug-in type but a different processor id, since the source's slots are
            // still in use beside the loaded ones.
            EXPECT_EQ (target->getPlugin (i)->getPluginIdentifier(),
                       source->getPlugin (i)->getPluginIdentifier());
            EXPECT_NE (target->getPlugin (i)->getProcessorId(), source->getPlugin (i)->getProcessorId());
        }
        // The gain was set on the plug-in's own parameter, so this shows that the state of the
        // hosted plug-in went through the file as well.
        EXPECT_NEAR (gainOf (*target->getPlugin (0)), 0.3f, 1.0e-6f);
        EXPECT_TRUE (target->getPlugin (1)->isBypassed());
        // Nothing may be left over: the file reply was used, and no alert reply was queued for a
        // load that should raise none.
        EXPECT_EQ (rig.prompts.getNumPending(), 0);
    }
}

// Renames the root element of a saved file and leaves its children alone. The load must go by the
// children, so both the plug-ins and the colour have to arrive.
TEST_F (ChainFileTest, AnyRootNameIsReadAsAChain)
{
    auto* source = buildSource (PluginFormatList::vst3Index);
    const auto file = folder().getChildFile ("renamed.chain");
    save (source, file);

    auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    xml->setTagName ("SomeOtherRig");
    ASSERT_TRUE (xml->writeTo (file));

    auto* target = rig.chain ("Target");
    load (target, file);
    EXPECT_EQ (target->getNumPlugins(), 2);
    EXPECT_EQ (target->getColour(), juce::Colour (0xff123456));
}

// Runs one target chain through a list of broken texts, all made from one good file or written by
// hand. Since the chain is never rebuilt between cases, a change let through by one case would
// also show in those after it.
TEST_F (ChainFileTest, ADamagedFileLeavesTheChainAsItWas)
{
    auto* source = buildSource (PluginFormatList::vst3Index);
    const auto good = folder().getChildFile ("good.chain");
    save (source, good);
    const auto goodText = good.loadFileAsString();

    // For the plug-in gain case the text is cut at the plug-ins element, because the first
    // outputGain in the whole file belongs to the chain's settings. Only the second half is
    // edited, then the halves are joined again. If the attribute is not found the case becomes an
    // empty string, which the check in the loop reports.
    const std::vector<std::pair<const char*, juce::String>> cases {
        { "empty file", "" },
        { "cut short", goodText.substring (0, goodText.length() / 2) },
        { "not XML", "VelarionChain ChainSettings ChainPlugins" },
        { "XML of something else", "<?xml version=\"1.0\"?>\n<RecentProjects><Project path=\"/a\"/></RecentProjects>" },
        { "unusable settings", goodText.replace ("ChainColour=\"ff123456\"", "ChainColour=\"purple\"") },
        { "more after the chain", goodText + "<VelarionChain/>" },
        { "garbage after the settings", goodText.replace ("</ChainSettings>", "</ChainSettings><") },
        { "input gain +", withAttribute (goodText, "inputGain", "+") },
        { "plug-in gain not a number", withAttribute (goodText.fromFirstOccurrenceOf ("<ChainPlugins", true, false),
                                                      "outputGain", "x").isEmpty()
                                           ? juce::String()
                                           : goodText.upToFirstOccurrenceOf ("<ChainPlugins", false, false)
                                                 + withAttribute (goodText.fromFirstOccurrenceOf ("<ChainPlugins", true,
                                                                                                  false),
                                                                  "outputGain", "x") },
        { "delay mode blank", withAttribute (goodText, "DelayMode", " ") },
        { "channel count a sign", withAttribute (goodText, "ChainInputCount", "-") },
        { "channel count 2.5", withAttribute (goodText, "ChainOutputCount", "2.5") },
        { "manual delay nan", withAttribute (goodText, "ManualDelayMs", "nan") },
        { "time-align group 1x", withAttribute (goodText, "ChainADCgroup", "1x") },
    };

    auto* target = rig.chain ("Target");
    // The pointer is kept so that the loop can tell the original slot from a new instance of the
    // same plug-in.
    auto* slot = rig.addSlot (*target, PluginFormatList::vst3Index, "VelarionTestGain");
    // Green differs from the colour in the good file, so settings applied before the file was
    // refused would be seen.
    target->setColour (juce::Colour (0xff00ff00));

    for (const auto& [label, text] : cases)
    {
        SCOPED_TRACE (label);
        // A text replacement that finds nothing returns the text unchanged. Without this check
        // such a case would load a good file and hide that its damage was never made.
        ASSERT_NE (text, goodText);
        // An attribute that was not found leaves an empty text, which is accepted from the first
        // case alone.
        ASSERT_TRUE (text.isNotEmpty() || juce::String (label) == "empty file");
        const auto file = folder().getChildFile ("damaged.chain");
        // Writing the bytes directly avoids the line ending conversion of JUCE's text writing, so
        // the comparison after the load can be exact.
        ASSERT_TRUE (file.replaceWithData (text.toRawUTF8(), text.getNumBytesAsUTF8()));
        // Earlier cases have left alerts of the same title in the record, so each case looks for
        // exactly one more.
        const int alertsBefore = numAlertsTitled ("Chain not loaded");

        load (target, file, true);
        // A refused load must not write to the file either.
        EXPECT_EQ (file.loadFileAsString(), text);

        EXPECT_EQ (numAlertsTitled ("Chain not loaded"), alertsBefore + 1);
        ASSERT_EQ (target->getNumPlugins(), 1);
        // The very same slot object, not a reloaded copy: the old plug-ins must not be taken down
        // before the file has been accepted.
        EXPECT_EQ (target->getPlugin (0), slot);
        EXPECT_EQ (target->getColour(), juce::Colour (0xff00ff00));
        EXPECT_EQ (rig.prompts.getNumPending(), 0);
    }
}

// Files that hung, crashed or threw the XML reader: refused within a time
// limit, the chain left as it was.
TEST_F (ChainFileTest, HostileFilesAreRefusedInTime)
{
    auto* target = rig.chain ("Target");
    auto* slot = rig.addSlot (*target, PluginFormatList::vst3Index, "VelarionTestGain");
    // No chain is saved in this test, so the folder has to be made here before the first file is
    // written.
    ASSERT_TRUE (folder().createDirectory().wasOk());

    for (const auto& [label, text] : HostileXml::all())
    {
        SCOPED_TRACE (label);
        const auto file = folder().getChildFile ("hostile.chain");
        ASSERT_TRUE (file.replaceWithText (text));
        {
            // The inner block ends the deadline as soon as the load returns, so the checks that
            // follow are not timed.
            Deadline deadline (10000, juce::String ("loading the chain file: ") + label);
            load (target, file, true);
        }
        // The refusal must be the last thing asked. A load that stopped right after the file
        // prompt would leave that prompt as the last entry.
        EXPECT_EQ (rig.prompts.getAsked().back().title, "Chain not loaded");
        ASSERT_EQ (target->getNumPlugins(), 1);
        EXPECT_EQ (target->getPlugin (0), slot);
        EXPECT_EQ (rig.prompts.getNumPending(), 0);
    }
}

// A FIFO named as the chain file is refused with its message, without
// waiting for a writer (opening it the usual way waited for good, on the
// message thread).
TEST_F (ChainFileTest, AFifoIsRefusedWithoutWaiting)
{
    auto* target = rig.chain ("Target");
    auto* slot = rig.addSlot (*target, PluginFormatList::vst3Index, "VelarionTestGain");
    ASSERT_TRUE (folder().createDirectory().wasOk());
    const FifoTrap fifo (folder().getChildFile ("live.chain"));
    // Without a real FIFO the load would meet a missing file and the test would prove nothing
    // about waiting.
    ASSERT_TRUE (fifo.isMade());

    // The value returned from the lambda is always ok and says nothing about the load. What counts
    // is whether there is a value at all, meaning that the load came back; its outcome is read
    // from the prompts.
    const auto loaded = fifo.read ([&] {
        load (target, fifo.getFile(), true);
        return juce::Result::ok();
    });
    ASSERT_TRUE (loaded.has_value()) << "the load waited on the FIFO";
    // This guards the calls to back() below, which are undefined on an empty list.
    ASSERT_FALSE (rig.prompts.getAsked().empty());
    EXPECT_EQ (rig.prompts.getAsked().back().title, "Chain not loaded");
    EXPECT_TRUE (rig.prompts.getAsked().back().message.contains ("It is not a regular file."))
        << rig.prompts.getAsked().back().message;
    ASSERT_EQ (target->getNumPlugins(), 1);
    EXPECT_EQ (target->getPlugin (0), slot);
}

// Values beyond their range are limited to it, and the user is told which.
TEST_F (ChainFileTest, OutOfRangeValuesAreLimitedAndListed)
{
    auto* source = buildSource (PluginFormatList::vst3Index);
    const auto file = folder().getChildFile ("wide.chain");
    save (source, file);

    auto text = file.loadFileAsString();
    // This is the largest 32-bit signed integer, a well-formed number, so it has to be limited to
    // 1000 and not refused like the unreadable values in the damaged file test.
    text = withAttribute (text, "ManualDelayMs", "2147483647");
    text = withAttribute (text, "ChainInputCount", "100");
    // The first outputGain in the file is the chain's own, so the limit of 4 is later checked on
    // the chain and not on a plug-in. The message prints 1e6 written out as 1000000.
    text = withAttribute (text, "outputGain", "1e6");
    ASSERT_TRUE (file.replaceWithText (text));

    auto* target = rig.chain ("Target");
    load (target, file, true);

    // Three values are corrected but the user gets a single alert that lists them together.
    ASSERT_EQ (numAlertsTitled ("Chain loaded with corrections"), 1);
    const auto message = rig.prompts.getAsked().back().message;
    EXPECT_TRUE (message.contains ("ManualDelayMs 2147483647 was limited to 1000")) << message;
    EXPECT_TRUE (message.contains ("ChainInputCount 100 was limited to 64")) << message;
    EXPECT_TRUE (message.contains ("outputGain 1000000 was limited to 4"))
        << message;
    // The corrections concern single values; the rest of the file, including both plug-ins, still
    // loads.
    EXPECT_EQ (target->getNumPlugins(), 2);
    EXPECT_FLOAT_EQ (target->getOutputGain(), 4.0f);
    EXPECT_EQ (rig.prompts.getNumPending(), 0);
}

// First a save that has to fail beside an existing file, then one that succeeds over another
// existing file, so that both outcomes of replacing a file are covered.
TEST_F (ChainFileTest, AFailedSaveKeepsTheOldFileAndSaysSo)
{
    auto* source = buildSource (PluginFormatList::vst3Index);

    // Room for the name, but none for the temporary file written beside it.
    const auto file = folder().getChildFile (juce::String::repeatedString ("x", 244) + ".chain");
    ASSERT_TRUE (folder().createDirectory());
    // The name has 244 + 6 = 250 characters, and common file systems allow 255 bytes, so a
    // temporary name more than five longer does not fit. The text is appended because that opens
    // the file itself, while JUCE's replaceWithText also goes through a temporary file.
    ASSERT_TRUE (file.appendText ("old chain"));

    save (source, file, true);

    EXPECT_EQ (file.loadFileAsString(), "old chain");
    EXPECT_EQ (numAlertsTitled ("Chain not saved"), 1);

    // A save that works replaces the old file.
    const auto other = folder().getChildFile ("other.chain");
    ASSERT_TRUE (other.replaceWithText ("old chain"));
    save (source, other);
    EXPECT_TRUE (other.loadFileAsString().contains ("VelarionChain"));
    // Still 1, the alert from the first save: the count runs over the whole test, so the second
    // save added none.
    EXPECT_EQ (numAlertsTitled ("Chain not saved"), 1);
}

// Edits the saved file so that its first plug-in cannot be found, then loads it. The missing
// plug-in costs two prompts, and the other one must still end up in the chain.
TEST_F (ChainFileTest, AMissingPluginIsDroppedAfterAskingAndTheRestLoads)
{
    auto* source = buildSource (PluginFormatList::vst3Index);
    const auto file = folder().getChildFile ("missing.chain");
    save (source, file);

    auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    auto* firstPlugin = xml->getChildByName ("ChainPlugins")->getChildElement (0);
    // Both the identifier and the type name are changed, so neither leads back to the installed
    // gain plug-in.
    firstPlugin->setAttribute ("pluginTypeId", "VST3-NotInstalled-1234-abcd");
    firstPlugin->setAttribute ("pluginTypeName", "NotInstalled");
    ASSERT_TRUE (xml->writeTo (file));

    auto* target = rig.chain ("Target");
    // The load helper queues one alert reply at most, and two are needed here, so the replies are
    // queued by hand in the order of the prompts.
    rig.prompts.replyFile (file);
    rig.prompts.replyAlert (0); // "Plugin not found": Cancel
    rig.prompts.replyAlert (1); // "Plugin missing"
    rig.manager.performChainMenuItem (target, ChainManager::loadFromFileItem);

    EXPECT_EQ (numAlertsTitled ("Plugin not found"), 1);
    EXPECT_EQ (numAlertsTitled ("Plugin missing"), 1);
    ASSERT_EQ (target->getNumPlugins(), 1);
    // A latency of 441 samples identifies the survivor as the latency plug-in, the second one in
    // the file.
    EXPECT_EQ (target->getPlugin (0)->getPlugin()->getLatencySamples(), 441);
}

// The "Plugin missing" message names the plug-in by the name the file
// stores; a file written without names shows the stored identifier.
TEST_F (ChainFileTest, APluginThatCannotBeFoundIsNamedInTheMessage)
{
    auto* source = buildSource (PluginFormatList::vst3Index);
    // A name unlike the type name shows which of the two the file stores and the message uses.
    source->getPlugin (0)->setProcessorName ("Lead Gain", false);
    const auto file = folder().getChildFile ("named.chain");
    save (source, file);

    auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    auto* plugins = xml->getChildByName ("ChainPlugins");
    EXPECT_EQ (plugins->getChildElement (0)->getStringAttribute ("pluginName"), "Lead Gain");
    EXPECT_EQ (plugins->getChildElement (1)->getStringAttribute ("pluginName"), "VelarionTestLatency");

    for (auto* plugin : plugins->getChildIterator())
    {
        plugin->setAttribute ("pluginTypeId", "VST3-NoSuchPlugin-1234-abcd");
        plugin->setAttribute ("pluginTypeName", "NoSuchPlugin");
    }
    // Only the second plug-in loses its stored name, so one load covers both forms of the message.
    plugins->getChildElement (1)->removeAttribute ("pluginName");
    ASSERT_TRUE (xml->writeTo (file));

    auto* target = rig.chain ("Target");
    rig.prompts.replyFile (file);
    // Two missing plug-ins with two prompts each make four replies, and they alternate because
    // each plug-in is dealt with before the next.
    for (int i = 0; i < 2; ++i)
    {
        rig.prompts.replyAlert (0); // "Plugin not found": Cancel
        rig.prompts.replyAlert (1); // "Plugin missing"
    }
    rig.manager.performChainMenuItem (target, ChainManager::loadFromFileItem);

    juce::StringArray missing;
    for (auto& asked : rig.prompts.getAsked())
        if (asked.title == "Plugin missing")
            missing.add (asked.message);
    // The whole texts are compared in order, so the messages must also follow the order of the
    // plug-ins in the file.
    EXPECT_EQ (missing, juce::StringArray ({
                            "The plugin Lead Gain (NoSuchPlugin) can not be found on this system and will not be loaded",
                            "The plugin VST3-NoSuchPlugin-1234-abcd (NoSuchPlugin) can not be found on this system "
                            "and will not be loaded" }));
    // A chain whose plug-ins are all missing still loads, as an empty chain.
    EXPECT_EQ (target->getNumPlugins(), 0);
    EXPECT_EQ (rig.prompts.getNumPending(), 0);
}

// A plug-in still in the known list whose file has gone since: the message
// says that the file is missing, and where it was.
TEST_F (ChainFileTest, APluginWhoseFileHasGoneIsReportedAsMissing)
{
    for (const int format : { PluginFormatList::vst3Index, PluginFormatList::vstIndex })
    {
        SCOPED_TRACE (PluginFormatList::getFormatName (format).toStdString());
        // The test works on a copy, so that deleting the file later leaves the plug-in used by
        // other tests alone.
        const auto original = TestPlugins::file (format, "VelarionTestGain");
        const auto copy = rig.appData.getHome().getChildFile ("plugins").getChildFile (original.getFileName());
        ASSERT_TRUE (copy.getParentDirectory().createDirectory());
        // A plug-in can be a bundle, which is a directory, or a single file, and each needs its
        // own way of copying.
        ASSERT_TRUE (original.isDirectory() ? original.copyDirectoryTo (copy) : original.copyFileTo (copy));

        juce::OwnedArray<juce::PluginDescription> found;
        auto* pluginFormat = rig.dataModule->getPluginManager().getFormatManager().getFormat (format);
        pluginFormat->findAllTypesForFile (found, copy.getFullPathName());
        ASSERT_EQ (found.size(), 1);
        // The description found in the copy is what goes into the known list, so the list points
        // at the path that will be deleted.
        rig.dataModule->getPluginManager().getKnownList().addType (*found[0]);

        auto* source = rig.chain ("Source");
        // The slot is made from that same description, which makes the saved chain refer to the
        // copy and not to the original plug-in.
        auto* slot = rig.dataModule->getPluginSlots().loadPlugin (*found[0], 0, false, source);
        ASSERT_NE (slot, nullptr);
        source->addPlugin (slot, -1);
        const auto file = folder().getChildFile ("gone" + juce::String (format) + ".chain");
        save (source, file);
        // The chain that uses the copy is removed before the file is deleted. The known list keeps
        // its entry, so the load finds the plug-in there and fails only at the missing file.
        rig.manager.removeChain (source, false);
        ASSERT_TRUE (copy.deleteRecursively());

        auto* target = rig.chain ("Target");
        load (target, file, true);

        const auto& last = rig.prompts.getAsked().back();
        EXPECT_EQ (last.title, "Error loading plugin");
        EXPECT_EQ (last.message, "The plugin VelarionTestGain could not be loaded. The plug-in file "
                                     + copy.getFullPathName() + " is missing");
        EXPECT_EQ (target->getNumPlugins(), 0);
        EXPECT_EQ (rig.prompts.getNumPending(), 0);
        // The rig serves both formats, so the target goes too and the next round starts without
        // chains.
        rig.manager.removeChain (target, false);
    }
}

// Settings written without the processor part (by hand, or by an older
// program) and with the older single channel count: the chain's own
// settings and its plug-ins load; the chain keeps its id, name and gains.
TEST_F (ChainFileTest, SettingsWithoutTheProcessorPartStillLoad)
{
    auto* source = buildSource (PluginFormatList::vst3Index);
    const auto file = folder().getChildFile ("bare.chain");
    save (source, file);

    auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    auto* settings = xml->getChildByName ("ChainSettings");
    ASSERT_NE (settings, nullptr);
    // The second argument deletes the element as well as detaching it.
    settings->removeChildElement (settings->getChildByName ("ProcessorSettingsContainer"), true);
    for (auto* count : { "ChainInputCount", "ChainOutputCount", "SideChainCount", "AuxCount" })
        settings->removeAttribute (count);
    // The single count stands in for the four just removed. With 2 the chain must get two inputs
    // and two outputs, on one bus each way.
    settings->setAttribute ("ChainIOcount", 2);
    ASSERT_TRUE (xml->writeTo (file));

    auto* target = rig.chain ("Target");
    const int targetId = target->getProcessorId();
    // 0.75 differs from the 0.5 of the source chain, so a gain taken from the file would show.
    target->setOutputGain (0.75f);
    load (target, file);

    EXPECT_EQ (numAlertsTitled ("Chain not loaded"), 0);
    EXPECT_EQ (target->getProcessorId(), targetId);
    EXPECT_EQ (target->getName(), "Target");
    EXPECT_FLOAT_EQ (target->getOutputGain(), 0.75f);
    EXPECT_EQ (target->getColour(), juce::Colour (0xff123456));
    EXPECT_EQ (target->getDelayMode(), ProcessorChain::manualDelay);
    // One bus in each direction also means that no side chain or aux bus was made up for the
    // counts that are absent.
    EXPECT_EQ (target->getBusCount (true), 1);
    EXPECT_EQ (target->getBusCount (false), 1);
    EXPECT_EQ (target->getTotalNumInputChannels(), 2);
    EXPECT_EQ (target->getTotalNumOutputChannels(), 2);
    ASSERT_EQ (target->getNumPlugins(), 2);
    EXPECT_NEAR (gainOf (*target->getPlugin (0)), 0.3f, 1.0e-6f);
    EXPECT_EQ (rig.prompts.getNumPending(), 0);
}
