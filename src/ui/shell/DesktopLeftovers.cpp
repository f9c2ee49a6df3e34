/*
 * Closes menus, stops animations and then clears the look of each component tree on the desktop,
 * children included.
 */
#include "ui/shell/DesktopLeftovers.h"
#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>

void DesktopLeftovers::putAway()
{
    juce::PopupMenu::dismissAllActiveMenus();

    auto& desktop = juce::Desktop::getInstance();
    // False leaves the animated components where they are instead of jumping them to their final
    // positions.
    desktop.getAnimator().cancelAllAnimations (false);

    std::function<void (juce::Component&)> releaseLooks = [&releaseLooks] (juce::Component& component)
    {
        component.setLookAndFeel (nullptr);
        for (auto* child : component.getChildren())
            releaseLooks (*child);
    };
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* component = desktop.getComponent (i))
            releaseLooks (*component);
}
