#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** A picture of a plug-in editor as the user sees it, for the plug-in
    chooser's thumbnails.

    The editor of a hosted VST or VST3 plug-in is a window of the plug-in's
    own inside the editor component, which JUCE cannot draw into an image
    (a VST3 editor would come out light grey, a VST2 one empty): its area
    of the X display is read back instead, so the editor must be showing.
    An editor that JUCE draws itself (any processor that is not a hosted
    plug-in) is drawn into an image (createComponentSnapshot).

    Message thread only. */
class PluginEditorCapture
{
public:
    /** The picture, in the editor's physical pixels; an invalid image when
        the editor cannot be captured (a hosted editor that is not showing,
        no display, an area outside the screen). */
    static juce::Image capture (juce::AudioProcessorEditor& editor);

    /** Whether the editor is drawn by a plug-in's own window (a hosted
        plug-in of one of the program's formats). */
    static bool isForeignEditor (juce::AudioProcessorEditor& editor);

    /** The pixels of an area of the X display (physical pixels), cut to the
        screen; invalid when there is no display or nothing is left. */
    static juce::Image grabScreenArea (juce::Rectangle<int> area);

    PluginEditorCapture() = delete;
};
