#include "engine/hosting/AudioUnitStandInFormat.h"
#include "engine/hosting/PluginFormatList.h"
#include <gtest/gtest.h>

// JUCE's VST2 host and wrapper see the VST2 interface through our forwarding
// headers; without them a speaker arrangement is 8 bytes and JUCE writes
// stereo speakers past its end.
namespace Vst2
{
#include <pluginterfaces/vst2.x/aeffectx.h>
}
static_assert (sizeof (Vst2::VstSpeakerArrangement)
                   >= offsetof (Vst2::VstSpeakerArrangement, speakers) + 8 * sizeof (Vst2::VstSpeakerProperties),
               "The VST2 speaker arrangement must hold 8 speakers, as JUCE allocates it");

namespace
{
juce::PluginDescription storedAudioUnit()
{
    juce::PluginDescription d;
    d.name = "AUDelay";
    d.descriptiveName = "AUDelay";
    d.pluginFormatName = "AudioUnit";
    d.category = "Effect";
    d.manufacturerName = "Apple";
    d.version = "1.7.0";
    d.fileOrIdentifier = "AudioUnit:Effects/aufx,dely,appl";
    d.uniqueId = 0x64656c79;
    d.numInputChannels = 2;
    d.numOutputChannels = 2;
    return d;
}
} // namespace

TEST (PluginFormatList, AddsTheFormatsInTheProgramsOrder)
{
    juce::AudioPluginFormatManager formats;
    PluginFormatList::addFormatsTo (formats);

    ASSERT_EQ (formats.getNumFormats(), PluginFormatList::numFormats);
    const char* expected[] = { "AudioUnit", "VST", "VST3" };
    for (int i = 0; i < PluginFormatList::numFormats; ++i)
    {
        EXPECT_EQ (formats.getFormat (i)->getName(), expected[i]);
        EXPECT_EQ (PluginFormatList::getFormatName (i), expected[i]);
        EXPECT_EQ (PluginFormatList::getIndexOfFormat (expected[i]), i);
        // The Audio Unit stand-in has nothing to scan for.
        EXPECT_EQ (formats.getFormat (i)->canScanForPlugins(), i != PluginFormatList::audioUnitIndex) << expected[i];
    }
    EXPECT_EQ (PluginFormatList::getFormatName (-1), "");
    EXPECT_EQ (PluginFormatList::getFormatName (3), "");
    EXPECT_EQ (PluginFormatList::getIndexOfFormat ("LV2"), -1);
    EXPECT_EQ (PluginFormatList::getIndexOfFormat ("vst"), -1);
}

TEST (PluginFormatList, AudioUnitStandInFindsNothingToScan)
{
    juce::AudioPluginFormatManager formats;
    PluginFormatList::addFormatsTo (formats);
    auto& audioUnit = *formats.getFormat (PluginFormatList::audioUnitIndex);

    EXPECT_EQ (audioUnit.getDefaultLocationsToSearch().getNumPaths(), 0);
    juce::FileSearchPath everywhere (juce::File::getSpecialLocation (juce::File::tempDirectory).getFullPathName());
    EXPECT_TRUE (audioUnit.searchPathsForPlugins (everywhere, true, true).isEmpty());

    juce::OwnedArray<juce::PluginDescription> found;
    audioUnit.findAllTypesForFile (found, "AudioUnit:Effects/aufx,dely,appl");
    EXPECT_TRUE (found.isEmpty());

    // A scan of the format runs to its end at once and adds nothing.
    juce::KnownPluginList known;
    juce::PluginDirectoryScanner scanner (known, audioUnit, {}, true, juce::File(), false);
    juce::String name;
    EXPECT_FALSE (scanner.scanNextFile (true, name));
    EXPECT_EQ (known.getNumTypes(), 0);
    EXPECT_TRUE (scanner.getFailedFiles().isEmpty());
}

TEST (PluginFormatList, StoredAudioUnitDescriptionsAreKeptAndShowAsMissing)
{
    juce::AudioPluginFormatManager formats;
    PluginFormatList::addFormatsTo (formats);

    // It loads from the known-plug-in list and is kept by the sweep of
    // missing files.
    juce::KnownPluginList written;
    written.addType (storedAudioUnit());
    juce::KnownPluginList known;
    known.recreateFromXml (*written.createXml());
    ASSERT_EQ (known.getNumTypes(), 1);
    auto description = known.getTypes().getFirst();
    EXPECT_EQ (description.pluginFormatName, "AudioUnit");
    EXPECT_EQ (description.fileOrIdentifier, "AudioUnit:Effects/aufx,dely,appl");
    EXPECT_TRUE (formats.doesPluginStillExist (description));

    // The format claims its identifiers (so the program asks it, and not
    // another format) but creates nothing, with a clear message.
    auto& audioUnit = *formats.getFormat (PluginFormatList::audioUnitIndex);
    EXPECT_TRUE (audioUnit.fileMightContainThisPluginType (description.fileOrIdentifier));
    EXPECT_FALSE (audioUnit.fileMightContainThisPluginType ("/usr/lib/vst/Something.so"));
    EXPECT_EQ (audioUnit.getNameOfPluginFromIdentifier (description.fileOrIdentifier), "aufx,dely,appl");

    juce::String error;
    auto instance = formats.createPluginInstance (description, 48000.0, 256, error);
    EXPECT_EQ (instance, nullptr);
    EXPECT_EQ (error, AudioUnitStandInFormat::getUnavailableMessage());
}
