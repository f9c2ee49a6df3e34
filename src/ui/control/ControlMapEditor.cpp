/*
 * Keeps a header and a tree of targets in step with one control. setControl moves the change
 * listener and passes the control to the tree; later change messages renew the header at once, but
 * the tree immediately only while this editor is visible. Otherwise treeIsStale remembers the work
 * until visibilityChanged catches up.
 */
#include "ui/control/ControlMapEditor.h"
#include "control/VrControl.h"
#include "ui/control/ControllerEditor.h"
#include "ui/control/ControllerMapTree.h"
#include <utility>

ControlMapEditor::ControlMapEditor (ControllerEditor& editor) : owner (editor)
{
    // The manager is dereferenced here, so the owner must already have one when it creates this
    // editor.
    tree = std::make_unique<ControllerMapTree> (*owner.getControllerManager());
    addAndMakeVisible (*tree);

    header = std::make_unique<juce::Label> ("controlLabel", TRANS ("Select Control To Map"));
    header->setComponentID ("controlLabel");
    header->setFont (juce::Font (20.0f));
    header->setJustificationType (juce::Justification::centredLeft);
    header->setEditable (false, false, false);
    addAndMakeVisible (*header);

    setSize (600, 400);
}

ControlMapEditor::~ControlMapEditor()
{
    if (auto* c = control.get())
        c->removeChangeListener (this);
}

void ControlMapEditor::setControl (VrControl* newControl)
{
    if (auto* old = control.get())
        old->removeChangeListener (this);

    control = newControl;
    if (newControl != nullptr)
        newControl->addChangeListener (this);

    updateHeader();
    tree->setControl (newControl);
    tree->setEnabled (newControl != nullptr);
}

void ControlMapEditor::updateHeader()
{
    auto* c = control.get();
    header->setText (c != nullptr ? TRANS ("Mapping For ") + c->getName() : TRANS ("No Control Selected"),
                     juce::dontSendNotification);
    // The tree stays hidden without a control, which leaves the header as the sole text.
    tree->setVisible (c != nullptr);
}

void ControlMapEditor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (control == nullptr)
        return;
    updateHeader();

    // Every keystroke of a rename in hardware mode ends here: a hidden
    // editor rebuilds its tree only when it is shown again.
    if (isVisible())
        tree->rebuild();
    else
        treeIsStale = true;
}

void ControlMapEditor::visibilityChanged()
{
    // exchange reads and clears the flag in one step, so several missed changes cost one rebuild,
    // and showing an unchanged editor costs none.
    if (isVisible() && std::exchange (treeIsStale, false))
        tree->rebuild();
}

void ControlMapEditor::resized()
{
    header->setBounds (4, 0, getWidth() - 8, 30);
    tree->setBounds (0, 32, getWidth(), getHeight() - 32);
}
