#pragma once

// Finding the controls of an options page by their component names,
// clicking and typing into them as the user does, and reading what the
// settings file holds on disk.

#include "base/ProgramSettings.h"
#include "support/TestHelpers.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <atomic>
#include <functional>
#include <memory>

namespace OptionsTestSupport
{
/** The occurrence-th component of type T with that component ID under
    root, depth first in child order; null when there is none. */
template <typename T>
T* findControl (juce::Component& root, const juce::String& id, int occurrence = 0)
{
    std::function<T* (juce::Component&)> search = [&] (juce::Component& parent) -> T* {
        for (auto* child : parent.getChildren())
        {
            if (auto* found = dynamic_cast<T*> (child); found != nullptr && child->getComponentID() == id)
                if (occurrence-- == 0)
                    return found;
            if (auto* inner = search (*child))
                return inner;
        }
        return nullptr;
    };
    return search (root);
}

/** Clicks the button as the mouse does and waits until the click has been
    handled (a click is delivered through the message loop). */
inline void click (juce::Button& button)
{
    button.triggerClick();
    auto done = std::make_shared<std::atomic<bool>> (false);
    juce::MessageManager::callAsync ([done] { done->store (true); });
    TestHelpers::runMessageLoopUntil ([done] { return done->load(); }, 10000);
}

/** Types the text into the slider's text box and commits it, as the
    return key does. */
inline void typeInto (juce::Slider& slider, const juce::String& text)
{
    for (auto* child : slider.getChildren())
        if (auto* box = dynamic_cast<juce::Label*> (child))
            box->setText (text, juce::sendNotificationSync);
}

/** The value that "settings.xml" holds on disk for the key; "<absent>"
    when the file or the key is missing. */
inline juce::String valueOnDisk (const juce::String& key)
{
    const auto xml = juce::XmlDocument::parse (ProgramSettings::getFile());
    if (xml != nullptr)
        for (auto* value : xml->getChildWithTagNameIterator ("VALUE"))
            if (value->getStringAttribute ("name") == key)
                return value->getStringAttribute ("val");
    return "<absent>";
}
} // namespace OptionsTestSupport
