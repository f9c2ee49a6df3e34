#pragma once

#include "engine/ProcessorAddRemoveListener.h"
#include "ui/look/IconButton.h"
#include "ui/pages/routing/LinkedViewport.h"
#include "ui/pages/routing/PatchGridLabelArea.h"
#include "ui/pages/routing/PatchGridXpointArea.h"
#include <juce_gui_basics/juce_gui_basics.h>

class DataModule;

/** The patch grid page, the page of view mode 3: the audio routing of the
    whole rig as a matrix of source channels (rows: hardware inputs, the
    audio-cue engine, the listen bus, chains and stand-alone plug-ins) by
    destination channels (columns: hardware outputs, chains and stand-alone
    plug-ins).

    Three linked viewports scroll the row labels, the column labels and the
    crosspoint matrix together.  Five buttons show or hide groups of rows
    and columns; each choice is stored at once in the program settings
    ("PatchGridShowHWI", "PatchGridShowHWO", "PatchGridShowChainIn",
    "PatchGridShowChainOut", "PatchGridShowAudioCue") and restored when the
    page is built.  Headers follow processors as they are added, removed and
    replaced.  Message thread only. */
class PatchGridView : public juce::Component,
                      public juce::ChangeListener,
                      public ProcessorAddRemoveListener,
                      public juce::Button::Listener
{
public:
    explicit PatchGridView (DataModule* dataModule);
    ~PatchGridView() override;

    void setShowHardwareInputs (bool show);
    void setShowHardwareOutputs (bool show);
    void setShowChainInputs (bool show);
    void setShowChainOutputs (bool show);
    void setShowAudioCueOutputs (bool show);

    /** The hardware headers re-read their channel names and the strips are
        laid out again (after the audio options changed). */
    void refreshHardwareChannelNames();

    /** Audio device changes: the hardware headers follow the device. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void buttonClicked (juce::Button* button) override;
    void processorAdded (VrProcessorBase* processor) override;
    /** Told before the processor goes; null (a chain that went before it
        could be named) drops every header whose processor is gone. */
    void processorRemoved (VrProcessorBase* processor) override;
    void processorAddedByUser (VrProcessorBase*) override {}
    void processorReplaced (VrProcessorBase* processor) override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    PatchGridLabelArea& getSourceArea() noexcept { return sourceArea; }
    PatchGridLabelArea& getDestinationArea() noexcept { return destinationArea; }
    PatchGridXpointArea& getCrosspointArea() noexcept { return crosspointArea; }
    LinkedViewport& getRowViewport() noexcept { return rowViewport; }
    LinkedViewport& getColumnViewport() noexcept { return columnViewport; }
    LinkedViewport& getMatrixViewport() noexcept { return matrixViewport; }

    static constexpr int labelAreaSize = 150;
    static constexpr int buttonSize = 37;

private:
    /** A graph node of its own: chains and stand-alone plug-ins, not the
        plug-ins inside chains. */
    bool isGraphNode (VrProcessorBase* processor) const;
    void addNodesFor (VrProcessorBase* processor, int sourcePlace = -1, int destinationPlace = -1);

    DataModule* const dataModule;

    /** The headers last removed and their places: a replaced plug-in, which
        is removed and then announced as replaced, takes them over. */
    struct RemovedPlace
    {
        int nodeId = 0, sourcePlace = -1, destinationPlace = -1;
    } lastRemoved;

    LinkedViewport rowViewport { "rowViewport" };
    LinkedViewport columnViewport { "columnViewport" };
    LinkedViewport matrixViewport { "matrixViewport" };
    PatchGridLabelArea sourceArea { PatchGridLabelArea::sourceSide, dataModule };
    PatchGridLabelArea destinationArea { PatchGridLabelArea::destinationSide, dataModule };
    PatchGridXpointArea crosspointArea { dataModule, &sourceArea, &destinationArea };

    IconButton showHwInputsButton { "showHwInputsButton", "Show the hardware inputs" };
    IconButton showHwOutputsButton { "showHwOutputsButton", "Show the hardware outputs" };
    IconButton showChainInputsButton { "showChainInputsButton", "Show the inputs of chains" };
    IconButton showChainOutputsButton { "showChainOutputsButton", "Show the outputs of chains" };
    IconButton showAudiocueOutputsButton { "showAudiocueOutputsButton", "Show the outputs from audio cues" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatchGridView)
};
