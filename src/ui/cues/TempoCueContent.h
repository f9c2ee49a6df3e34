#pragma once

#include "ui/cues/CueEditorContentBase.h"
#include "ui/cues/TimecodeEditor.h"
#include <optional>

/** The "Tempo Settings" page of a tempo change cue: the new tempo, the two
    numbers of the time signature and the fade time (the ramp).  Each field
    is written when return is pressed or it loses focus; an entry the cue
    cannot take is ignored and stays in the field until the cue changes for
    another reason.  Message thread only. */
class TempoCueContent : public CueEditorContentBase
{
public:
    TempoCueContent (Cue& cue, DataModule& dataModule);
    ~TempoCueContent() override;

    void refreshFromCue() override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;
    void resized() override;

    /** The tempo a typed text asks for: a finite number from 1.0 up to the
        player's highest tempo, as the single-precision value the cue
        stores; nothing for any other text ("abc", "0.5", "inf", "1e40"). */
    static std::optional<float> readTempo (const juce::String& text);

    /** The signature number a typed text asks for: its leading decimal
        digits ("7x" is 7), nothing when that is not above 0 ("x7", "0"). */
    static std::optional<int> readSignature (const juce::String& text);

    TimecodeEditor& getFadeTimeField() noexcept { return fadeTimeField; }
    juce::TextEditor& getTempoField() noexcept { return tempoField; }
    juce::TextEditor& getUpperField() noexcept { return upperField; }
    juce::TextEditor& getLowerField() noexcept { return lowerField; }

private:
    TimecodeEditor fadeTimeField { "editFadeTime" };
    juce::Label fadeTimeLabel;
    juce::TextEditor tempoField;
    juce::Label tempoLabel;
    juce::TextEditor upperField;
    juce::Label signatureLabel;
    juce::TextEditor lowerField;
    juce::Label divider;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TempoCueContent)
};
