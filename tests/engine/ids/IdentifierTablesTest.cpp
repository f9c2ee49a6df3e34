/*
 * Compares identifier and settings constants with literal texts, so that changing a stored
 * spelling fails a test. The filter aspects are also checked for number and order, and a few
 * identifiers for equality across groups. The tests share no state and can run in any order.
 */
#include "engine/ids/ControllableIds.h"
#include "engine/ids/PluginSnapshotIds.h"
#include "engine/ids/ProjectIds.h"
#include "engine/ids/SettingsKeys.h"
#include "engine/ids/SnapshotFilterIds.h"
#include <gtest/gtest.h>

// Stored files depend on these texts letter for letter, misspellings included.
TEST (IdentifierTables, StoredSpellingsAreKept)
{
    EXPECT_EQ (SnapshotFilterIds::midiModifers.toString(), "midiModifers");
    // The misspelt and the correct form are two separate identifiers, and both have to stay.
    EXPECT_EQ (ProjectIds::isloate.toString(), "isloate");
    EXPECT_EQ (ProjectIds::isolate.toString(), "isolate");
    EXPECT_EQ (ProjectIds::TimeSigDenum.toString(), "TimeSigDenum");
    EXPECT_EQ (SettingsKeys::AllowMulitpleInstances, "AllowMulitpleInstances");
    EXPECT_EQ (SettingsKeys::AppVerionNumber, "AppVerionNumber");
    EXPECT_EQ (SettingsKeys::RestAudioOnProjectLoad, "RestAudioOnProjectLoad");
    EXPECT_EQ (SettingsKeys::appVersionText, "2.3.0");
}

TEST (IdentifierTables, EachConstantIsNamedAfterItsText)
{
    // The table points at the constants themselves, so each comparison reads the real object and
    // not a copy.
    const std::pair<const juce::Identifier*, const char*> ids[] = {
        { &ControllableIds::ctrl_ParameterName, "ctrl_ParameterName" },
        { &ControllableIds::ctrl_isProcessor, "ctrl_isProcessor" },
        { &PluginSnapshotIds::chunkData, "chunkData" },
        { &PluginSnapshotIds::loadedPreset, "loadedPreset" },
        { &ProjectIds::VelarionProjectFile, "VelarionProjectFile" },
        { &ProjectIds::ChainADCgroup, "ChainADCgroup" },
        { &ProjectIds::storedViewSetItemWindowHidden, "storedViewSetItemWindowHidden" },
        { &ProjectIds::GSupdateTime, "GSupdateTime" },
        { &ProjectIds::msgNumber, "msgNumber" },
    };
    for (auto& [id, text] : ids)
        EXPECT_EQ (id->toString(), text);
}

TEST (IdentifierTables, SnapshotFilterHasItsEighteenAspectsInOrder)
{
    const char* expected[] = { "pluginSettings", "chainSettings", "chainOrder", "chainEffectType",
                               "bypassProcessing", "pluginGain", "midiMute", "audioMute", "midiPatch",
                               "audioPatch", "midiModifers", "midiFilter", "midiKeyZone", "controllerMap",
                               "workspace", "viewSet", "tempoSync", "pluginProgramChunk" };
    // A fatal check, because the loop below indexes both arrays up to 17 and must not run with
    // another count.
    ASSERT_EQ (SnapshotFilterIds::numAspects, 18);
    for (int i = 0; i < 18; ++i)
        EXPECT_EQ (SnapshotFilterIds::aspects[i]->toString(), expected[i]);
}

// Equal texts in two groups are one identifier.
TEST (IdentifierTables, SameTextInTwoGroupsIsEqual)
{
    // juce::Identifier compares pooled string addresses, not characters. Equal texts share one
    // pooled string, so constants defined apart still compare equal.
    EXPECT_EQ (PluginSnapshotIds::name, ProjectIds::name);
    EXPECT_EQ (PluginSnapshotIds::pluginTypeId, ProjectIds::pluginTypeId);
    EXPECT_EQ (SnapshotFilterIds::midiMute, ProjectIds::midiMute);
    EXPECT_EQ (SnapshotFilterIds::audioMute, ProjectIds::audioMute);
}
