#pragma once

#include "library/plugins/PluginDbRequest.h"
#include <juce_audio_processors/juce_audio_processors.h>

/** The plug-in image database client: a background thread
    ("PluginDbThread") that runs one pass and ends.  Mode 0 offers one
    photographed plug-in editor to the maker's image service: it asks
    ("queryPlugin") and uploads the picture when the service answers
    "needit".  Mode 1 fetches the pictures of every type of knownTypes that
    has none yet ("getImage", then the picture the service names).  The
    plug-in manager owns the thread, sets its fields and starts it.

    The fields are set on the message thread while the thread is not
    running and read by the thread.  Without a usable service address
    (empty, as it is by default, or not an http(s) address) a pass sends
    nothing.

    Every request ends after its time-out, and a stop (stop, stopThread, or
    the destructor) ends the running request within milliseconds: the pass
    then ends without writing anything, so the thread ends by itself and
    is not killed.  A downloaded picture is written only after the checks
    of ThumbnailFile::makeThumbnailData. */
class thumbnailDbAccess : public juce::Thread
{
public:
    enum Mode
    {
        offerImage = 0,
        fetchMissingImages = 1
    };

    /** Not started, with empty fields.  The time-out applies to each
        request. */
    explicit thumbnailDbAccess (int requestTimeoutMs = PluginDbRequest::defaultTimeoutMs);

    /** Stops the thread, waiting up to 2000 ms (see stop). */
    ~thumbnailDbAccess() override;

    void run() override;

    /** Asks the thread to stop, which ends its running request, and waits
        up to timeoutMs for it to end; true when it has ended.  It is never
        killed: a pass that is still inside a name look-up when the time is
        up goes on to its end. */
    bool stop (int timeoutMs);

    juce::File imageFile;
    juce::String pluginId;
    juce::String format;
    juce::String vendor;
    juce::String pluginDescription;
    juce::KnownPluginList knownTypes;
    int mode = offerImage;
    /** The image service's address (the "PluginDbServiceUrl" setting). */
    juce::String serviceAddress;

private:
    void offerOneImage (const juce::String& endpoint);
    void fetchMissingPictures (const juce::String& endpoint);

    PluginDbRequest request;

    JUCE_DECLARE_NON_COPYABLE (thumbnailDbAccess)
};
