#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class DataModule;

/** The base of every dock-panel content: an opaque component filled with
    the panel background, which hands key presses to the application
    command manager's key mappings, so a shortcut works while the keyboard
    focus is anywhere inside the panel (also a floating one).  Keeps the
    data module (not owned).  Message thread only. */
class PropertiesPanelBase : public juce::Component
{
public:
    explicit PropertiesPanelBase (DataModule* dataModule);
    ~PropertiesPanelBase() override;

    void paint (juce::Graphics& g) override;

    DataModule* getDataModule() const noexcept { return dataModule; }

protected:
    DataModule* dataModule;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PropertiesPanelBase)
};
