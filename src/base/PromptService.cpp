#include "base/PromptService.h"
#include <atomic>

namespace
{
std::atomic<PromptService*> installedService { nullptr };
}

int PromptService::showCallOut (const juce::String& name, juce::Component& content, juce::Rectangle<int> screenArea)
{
    // Without an anchor the box points at the middle of the main display.
    if (screenArea.isEmpty())
        if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
            screenArea = juce::Rectangle<int> (1, 1).withCentre (display->userArea.getCentre());

    juce::CallOutBox box (content, screenArea, nullptr);
    box.setName (name);
    const int result = box.runModalLoop();
    box.removeChildComponent (&content);
    return result;
}

void PromptService::showMessage (juce::MessageBoxIconType icon, const juce::String& title,
                                 const juce::String& message)
{
    showAlert ({ icon, title, message, { { "OK", 1, juce::KeyPress (juce::KeyPress::returnKey) } } });
}

void PromptService::postMessage (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message)
{
    juce::Logger::writeToLog (title + ": " + message);
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        juce::MessageManager::callAsync ([icon, title, message] { get().showMessage (icon, title, message); });
}

bool PromptService::askOkCancel (juce::MessageBoxIconType icon, const juce::String& title,
                                 const juce::String& message, const juce::String& ok, const juce::String& cancel)
{
    return showAlert ({ icon, title, message,
                        { { ok, 1, juce::KeyPress (juce::KeyPress::returnKey) },
                          { cancel, 0, juce::KeyPress (juce::KeyPress::escapeKey) } } })
           == 1;
}

int PromptService::askYesNoCancel (juce::MessageBoxIconType icon, const juce::String& title,
                                   const juce::String& message, const juce::String& yes, const juce::String& no,
                                   const juce::String& cancel)
{
    return showAlert ({ icon, title, message,
                        { { yes, 1, juce::KeyPress (juce::KeyPress::returnKey) },
                          { no, 2, {} },
                          { cancel, 0, juce::KeyPress (juce::KeyPress::escapeKey) } } });
}

PromptService& PromptService::get()
{
    if (auto* service = installedService.load())
        return *service;

    static std::unique_ptr<PromptService> modal = createModal();
    return *modal;
}

void PromptService::install (PromptService* service)
{
    installedService.store (service);
}
