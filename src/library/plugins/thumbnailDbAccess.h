#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The plug-in image database client: a background thread
    ("PluginDbThread") that offers a photographed plug-in editor to the
    maker's image service (mode 0) or fetches the pictures of every known
    type that has none yet (mode 1).  The plug-in manager owns it.

    The fields are set on the message thread while the thread is not
    running and read by the thread.  So far the thread only carries its
    fields: the exchange with the service comes with the image database. */
class thumbnailDbAccess : public juce::Thread
{
public:
    enum Mode
    {
        offerImage = 0,
        fetchMissingImages = 1
    };

    thumbnailDbAccess();
    ~thumbnailDbAccess() override;

    void run() override;

    juce::File imageFile;
    juce::String pluginId;
    juce::String format;
    juce::String vendor;
    juce::String pluginDescription;
    juce::KnownPluginList knownTypes;
    int mode = offerImage;

    JUCE_DECLARE_NON_COPYABLE (thumbnailDbAccess)
};
