#pragma once

// Audio cues in a list of the real cue list manager, files written for the
// test in a temporary folder, and (when a test asks for it) an audio-cue
// engine without a device whose blocks the test renders by hand.

#include "cues/AudioCueTestSupport.h"
#include "cues/audio/AudioFadeCue.h"
#include "cues/audio/AudioStopCue.h"
#include "cues/list/CueGroup.h"
#include "cues/list/CueList.h"
#include "cues/list/CueListManager.h"
#include "support/ScriptedPrompts.h"
#include "support/TemporaryAppDataFolder.h"
#include "support/TestHelpers.h"
#include "ui/UiTestSupport.h"
#include "look/HalvendorLookAndFeel.h"
#include <cmath>

class AudioCueEditorRig : public ::testing::Test
{
protected:
    static constexpr double rate = 48000.0;

    void SetUp() override
    {
        ASSERT_TRUE (folder.createDirectory());
        list = manager.addNewCueList();
    }

    void TearDown() override
    {
        manager.clear();
        if (engine != nullptr)
        {
            dataModule->setAudioCueEngine (nullptr);
            engine.reset();
        }
        folder.deleteRecursively();
    }

    /** A sine of 0.8 peak, channels x seconds, in the format of the name's
        extension. */
    juce::File writeTone (const juce::String& name, double seconds, int channels = 2)
    {
        const auto file = AudioCueTestFiles::write (folder.getChildFile (name), channels,
                                                    juce::roundToInt (seconds * rate), rate,
                                                    [] (int, int n) { return 0.8f * std::sin ((float) n * 0.05f); },
                                                    24);
        EXPECT_TRUE (file.existsAsFile()) << name;
        return file;
    }

    template <typename CueType>
    CueType* add (CueType* cue, CueGroup* into = nullptr)
    {
        (into != nullptr ? into : list)->insertCue (cue, -1, false);
        return cue;
    }

    /** An audio cue on the file (no player yet). */
    AudioCue* addAudioCue (const juce::File& file, CueGroup* into = nullptr)
    {
        auto* cue = add (new AudioCue(), into);
        cue->setAudioFileName (file.getFullPathName());
        return cue;
    }

    /** The engine, prepared at 48 kHz with 256-sample blocks. */
    AudioCueEngine& addEngine()
    {
        engine = std::make_unique<AudioCueEngine> (*dataModule, nullptr);
        dataModule->setAudioCueEngine (engine.get());
        engine->prepareToPlay (rate, 256);
        return *engine;
    }

    /** Renders blocks of the engine as the graph would. */
    void render (int blocks)
    {
        juce::AudioBuffer<float> buffer (16, 256);
        juce::MidiBuffer midi;
        for (int i = 0; i < blocks; ++i)
        {
            buffer.clear();
            engine->processBlock (buffer, midi);
        }
    }

    UiTestSupport::ScopedDefaultLook<HalvendorLookAndFeel> look;
    TemporaryAppDataFolder appData;
    ScriptedPrompts prompts;
    juce::File folder { juce::File::createTempFile ("audiocueeditor") };
    DataModule::Ptr dataModule = DataModule::createWithoutAudioCore();
    CueListManager& manager = dataModule->getCueListManager();
    CueList* list = nullptr;
    std::unique_ptr<AudioCueEngine> engine;
};
