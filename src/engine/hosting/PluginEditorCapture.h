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
        no display, an area outside the screen).

        formatName is the plug-in's format from the description the host
        keeps of it (empty for a processor that is not a hosted plug-in).
        The live instance is not asked: a VST3 instance asked for its
        description hands its host context to the plug-in's factory, which
        some plug-ins pass on to every instance they create afterwards and
        never release (see PluginContainer). */
    static juce::Image capture (juce::AudioProcessorEditor& editor, const juce::String& formatName);

    /** Whether editors of plug-ins of this format are drawn by the
        plug-in's own window (a plug-in of one of the program's formats). */
    static bool isForeignEditor (const juce::String& formatName);

    /** The pixels of an area of the X display (physical pixels), cut to the
        screen; invalid when there is no display or nothing is left. */
    static juce::Image grabScreenArea (juce::Rectangle<int> area);

    PluginEditorCapture() = delete;
};
