/*
 * Builds a real window with a dock manager and four panels, and plays mouse input to it for the
 * docking tests. Input follows a fixed order: press chooses the window under the point, dragTo and
 * release send their events to that same window, and release lets go of it. The events carry their
 * own running clock instead of the real time. The destructor undoes the changes made to state
 * shared by the program, so rigs can follow one another but must not overlap. DockRigTest makes a
 * rig for each test, or skips the test when there is no display.
 */
#include "DockTestRig.h"
#include "support/TestHelpers.h"
#include "ui/look/FloatingToolWindows.h"
#include "ui/commands/CommandManager.h"

DockTestRig::DockTestRig()
{
    manager = std::make_unique<DockManager>();
    window.setOpaque (true);
    pointerAtStart = juce::Desktop::getMousePosition();
    FloatingToolWindows::getInstance()->setFollowingActiveApplication (false);
    window.addAndMakeVisible (*manager);
    window.setBounds (windowBounds());
    manager->setBounds (window.getLocalBounds());

    const std::pair<int, const char*> made[] = {
        { audioId, "Audio" }, { midiId, "MIDI" }, { navigatorId, "Navigator" }, { cueListsId, "Cue Lists" }
    };
    for (auto [id, title] : made)
    {
        auto* content = new juce::Component (juce::String (title) + " content");
        content->setSize (200, 150);
        auto* p = manager->addPanel (content, nullptr, id, title);
        // Ids below 600 go to the left area, the others to the right.
        manager->dockPanel (p, id < 600 ? 0 : 1);
    }

    // Creates the native peer, which send needs to deliver events.
    window.addToDesktop (0);
    window.setVisible (true);
    eventTime = juce::Time::currentTimeMillis();
}

DockTestRig::~DockTestRig()
{
    // A drag still running uses the panels and areas, so it must end before the manager is
    // destroyed.
    waitForDragsToEnd();
    if (movePointer)
        juce::Desktop::setMousePosition (pointerAtStart);
    manager.reset();
    window.removeFromDesktop();
    CommandManager::release();
    FloatingToolWindows::getInstance()->setFollowingActiveApplication (true);
}

DockablePanelComponent& DockTestRig::panel (int id) const
{
    // The id must belong to one of the panels; the assertion only reports a wrong one in debug
    // builds.
    auto* p = manager->findPanel (id);
    jassert (p != nullptr);
    return *p;
}

std::vector<int> DockTestRig::order (const DockAreaComponent& area)
{
    std::vector<int> ids;
    for (auto* p : area.panels)
        ids.push_back (p->panelId);
    return ids;
}

juce::Point<int> DockTestRig::titleBarPoint (const DockablePanelComponent& panel, int dx)
{
    return panel.getScreenPosition() + juce::Point<int> (dx, 10);
}

void DockTestRig::send (juce::Point<int> screenPos, juce::ModifierKeys mods)
{
    // After a failed press there is no window, and the rest of a drag then does nothing. The
    // failure itself was already reported by press.
    if (pressedWindow == nullptr)
        return;
    auto* peer = pressedWindow->getPeer();
    if (peer == nullptr)
        return;
    if (movePointer)
        juce::Desktop::setMousePosition (screenPos);
    // Ten milliseconds apart, so that no two events look like a double-click.
    eventTime += 10;
    // The peer expects positions relative to its own corner, so its origin is taken off the screen
    // position.
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                            (screenPos - peer->getBounds().getPosition()).toFloat(), mods,
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                            eventTime);
}

void DockTestRig::movePointerWithEvents()
{
    // From here on send also moves the real pointer, and the destructor puts it back where it was.
    movePointer = true;
}

void DockTestRig::press (juce::Point<int> screenPos)
{
    // The topmost of the program's windows at that point.
    pressedWindow = nullptr;
    auto& desktop = juce::Desktop::getInstance();
    // The desktop lists its windows from back to front, so the search runs from the end. Windows
    // that let clicks through are passed over.
    for (int i = desktop.getNumComponents(); --i >= 0;)
    {
        auto* c = desktop.getComponent (i);
        bool clicksHere = false, clicksOnChildren = false;
        c->getInterceptsMouseClicks (clicksHere, clicksOnChildren);
        if (c->isVisible() && c->getScreenBounds().contains (screenPos) && clicksHere)
        {
            pressedWindow = c;
            break;
        }
    }
    ASSERT_NE (pressedWindow, nullptr) << "no window at " << screenPos.toString();
    send (screenPos, {}); // the pointer arrives
    send (screenPos, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
}

void DockTestRig::dragTo (juce::Point<int> screenPos)
{
    send (screenPos, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
}

void DockTestRig::release (juce::Point<int> screenPos)
{
    send (screenPos, {});
    pressedWindow = nullptr;
}

void DockTestRig::dragAndRelease (juce::Point<int> from, juce::Point<int> to)
{
    press (from);
    auto at = from.toFloat();
    const auto distance = at.getDistanceFrom (to.toFloat());
    // Steps are at most 5 pixels long: 22 pixels give 5 steps of 4.4. With from equal to to, the
    // minimum of 1 avoids a division by zero.
    const int steps = juce::jmax (1, (int) std::ceil (distance / 5.0f));
    for (int i = 1; i <= steps; ++i)
        dragTo ((from.toFloat() + (to - from).toFloat() * ((float) i / (float) steps)).roundToInt());
    release (to);
}

void DockTestRig::waitForDragsToEnd()
{
    if (manager == nullptr)
        return;
    TestHelpers::runMessageLoopUntil ([this] {
        // Areas and panels are each asked, because either can be the container that runs a drag.
        if (manager->leftArea.isDragAndDropActive() || manager->rightArea.isDragAndDropActive())
            return false;
        for (auto* p : manager->panels)
            if (p->isDragAndDropActive())
                return false;
        return true;
    });
}

//==============================================================================
DockRigTest::DockRigTest()
{
    if (TestHelpers::hasDisplay())
        rig = std::make_unique<DockTestRig>();
}

void DockRigTest::SetUp()
{
    // The skip macro returns from the function it stands in, which the constructor cannot do this
    // way, so the check is made here.
    if (rig == nullptr)
        GTEST_SKIP() << "needs a display";
}
