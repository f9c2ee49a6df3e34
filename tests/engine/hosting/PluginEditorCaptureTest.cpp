// Pictures of editors that JUCE draws itself, and the screen-area reader's
// edges.  Hosted editors (drawn by the plug-in's own window) are
// photographed in the plug-in library's thumbnail tests.
#include "engine/hosting/PluginEditorCapture.h"
#include "engine/graph/PlainAudioProcessor.h"
#include "support/TestHelpers.h"
#include <gtest/gtest.h>

namespace
{
class PaintedProcessor : public PlainAudioProcessor<>
{
public:
    const juce::String getName() const override { return "Painted"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
};

class PaintedEditor : public juce::AudioProcessorEditor
{
public:
    explicit PaintedEditor (juce::AudioProcessor& processor) : AudioProcessorEditor (processor) { setSize (50, 40); }
    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colours::darkgreen);
        g.setColour (juce::Colours::yellow);
        g.fillRect (0, 0, 10, 10);
    }
};
} // namespace

TEST (PluginEditorCapture, AnEditorThatJuceDrawsIsDrawnIntoThePictureUnshown)
{
    PaintedProcessor processor;
    PaintedEditor editor (processor);
    EXPECT_FALSE (PluginEditorCapture::isForeignEditor ("Internal"));
    EXPECT_FALSE (PluginEditorCapture::isForeignEditor ({}));

    const auto picture = PluginEditorCapture::capture (editor, {});
    ASSERT_TRUE (picture.isValid());
    EXPECT_EQ (picture.getBounds(), juce::Rectangle<int> (0, 0, 50, 40));
    EXPECT_EQ (picture.getPixelAt (5, 5).withAlpha (1.0f), juce::Colours::yellow);
    EXPECT_EQ (picture.getPixelAt (30, 30).withAlpha (1.0f), juce::Colours::darkgreen);

    editor.setSize (0, 0);
    EXPECT_FALSE (PluginEditorCapture::capture (editor, {}).isValid());
}

TEST (PluginEditorCapture, TheScreenReaderKeepsToTheScreen)
{
    if (! TestHelpers::hasDisplay())
        GTEST_SKIP() << "needs a display";

    EXPECT_FALSE (PluginEditorCapture::grabScreenArea ({ -500, -500, 100, 100 }).isValid());
    EXPECT_FALSE (PluginEditorCapture::grabScreenArea ({ 100000, 0, 10, 10 }).isValid());

    // The display is shared with the other tests running beside this one:
    // a read that fails while it is busy is tried again.
    juce::Image cut;
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] {
        cut = PluginEditorCapture::grabScreenArea ({ -5, -5, 20, 20 });
        return cut.isValid();
    }, 10000));
    EXPECT_EQ (cut.getBounds(), juce::Rectangle<int> (0, 0, 15, 15));
}
