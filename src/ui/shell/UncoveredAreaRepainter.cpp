#include "ui/shell/UncoveredAreaRepainter.h"

UncoveredAreaRepainter::UncoveredAreaRepainter()
{
    lastShown = findShownWindows();
    startTimerHz (checksPerSecond);
}

UncoveredAreaRepainter::~UncoveredAreaRepainter() { stopTimer(); }

std::vector<UncoveredAreaRepainter::Shown> UncoveredAreaRepainter::findShownWindows()
{
    std::vector<Shown> shown;
    for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
    {
        auto* peer = juce::ComponentPeer::getPeer (i);
        auto& window = peer->getComponent();
        if (window.isShowing() && ! peer->isMinimised())
            shown.push_back ({ peer, window.getScreenBounds() });
    }
    return shown;
}

void UncoveredAreaRepainter::check()
{
    auto nowShown = findShownWindows();

    for (const auto& before : lastShown)
    {
        const bool stillShown = std::any_of (nowShown.begin(), nowShown.end(), [&before] (const Shown& now) {
            return now.peer == before.peer && now.screenArea == before.screenArea;
        });
        if (stillShown)
            continue;

        // Gone, hidden or moved away: what it covered is painted again.
        for (const auto& other : nowShown)
        {
            if (other.peer == before.peer || ! other.screenArea.intersects (before.screenArea))
                continue;
            auto& window = other.peer->getComponent();
            window.repaint (window.getLocalArea (nullptr, before.screenArea.getIntersection (other.screenArea)));
        }
    }

    lastShown = std::move (nowShown);
}
