#include "ui/cues/ProcessorComboBox.h"

void ProcessorComboBox::showPopup()
{
    const int chosenBefore = getSelectedId();
    juce::ComboBox::showPopup();

    // The pop-up is now the modal component; its result reaches the
    // framework's own callback, which ignores an unchanged choice, and this
    // one, which reports it.
    auto* menu = juce::Component::getCurrentlyModalComponent();
    if (menu == nullptr || chosenBefore == 0)
        return;

    juce::ModalComponentManager::getInstance()->attachCallback (
        menu, juce::ModalCallbackFunction::create ([self = SafePointer<ProcessorComboBox> (this), chosenBefore] (int result) {
            if (self != nullptr && result == chosenBefore && self->getSelectedId() == chosenBefore)
                self->handleAsyncUpdate(); // the listeners, as for a change
        }));
}
