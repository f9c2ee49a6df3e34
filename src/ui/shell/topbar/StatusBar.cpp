/*
 * Shows tempo, DSP load, project, controller map and cues in one strip, and passes clicks and
 * tempo edits on to the objects that own those values. Two paths feed it: a timer measures the
 * load, moves the meter and fills the history ring that DSPlogComp draws, while change messages
 * from the cue lists, project, audio core and graph processor refresh the texts. Load figures come
 * through a DeviceLoadSource, either one handed in or the audio core's own. The objects it listens
 * to must outlive it, as the destructor unregisters from them.
 */
#include "ui/shell/topbar/StatusBar.h"
#include "control/ControllerManager.h"
#include "cues/list/Cue.h"
#include "cues/list/CueList.h"
#include "cues/list/CueListManager.h"
#include "base/ProgramSettings.h"
#include "base/PromptService.h"
#include "engine/AudioCore.h"
#include "engine/ids/SettingsKeys.h"
#include "engine/player/GraphProcessor.h"
#include "library/DataModule.h"
#include "library/project/VrProject.h"
#include "look/ColourPalette.h"
#include "ui/commands/CommandIDs.h"
#include "ui/commands/CommandManager.h"
#include "ui/shell/topbar/ControllerMapBarComp.h"
#include "ui/shell/topbar/DSPlogComp.h"
#include <cmath>

/** The program's figures: those of the audio core's device manager. */
struct StatusBar::AudioCoreSource : public DeviceLoadSource
{
    // Keeps a reference, not a copy, so the audio core must live as long as this source is in use.
    explicit AudioCoreSource (AudioCore& c) : core (c) {}
    double getCpuUsage() override { return core.getCpuUsage(); }
    int getXRunCount() override { return core.getXRunCount(); }
    juce::AudioIODevice* getOpenDevice() override { return core.getOpenDevice(); }
    AudioCore& core;
};

namespace
{
std::unique_ptr<juce::Label> makeLabel (const juce::String& name, const juce::String& text, juce::Font font)
{
    auto label = std::make_unique<juce::Label> (name, text);
    label->setFont (font);
    label->setJustificationType (juce::Justification::centred);
    label->setEditable (false, false, false);
    // These colours show only while a label's text is being edited: black text on a clear ground.
    label->setColour (juce::TextEditor::textColourId, juce::Colour (0xff000000));
    label->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    return label;
}

juce::Font styled (float height, const juce::String& style)
{
    return juce::Font (height).withTypefaceStyle (style);
}

/** A value with one decimal, a half going away from zero. */
juce::String oneDecimal (double value)
{
    // For example 120.25 becomes 1202.5, is rounded to 1203 and shows as "120.3"; a whole value
    // such as 120 still shows as "120.0".
    return juce::String (std::round (value * 10.0) / 10.0, 1);
}

/** A label's text and alpha for a cue, or empty and dimmed without one. */
void showCue (juce::Label& label, const Cue* cue)
{
    label.setText (cue != nullptr ? cue->getCueNumber() + " " + cue->getDisplayName() : juce::String(),
                   juce::dontSendNotification);
    label.setAlpha (cue != nullptr ? 1.0f : 0.4f);
}
} // namespace

// The order counts: the children are made first, because setSize leads to resized, which uses
// them; the listeners and first readings follow, and the timer starts last. The audio core may be
// null, and then its source, its listeners and the tempo reading are left out.
StatusBar::StatusBar (DataModule& module)
    : audioCore (module.getAudioCore()), project (&module.getProject()), dataModule (&module)
{
    tempoLabel = makeLabel ("tempoLabel", "120.0", styled (17.0f, "Regular"));
    // Replaces the read-only setting from makeLabel: a double click opens the editor, and losing
    // the focus keeps the typed text instead of discarding it.
    tempoLabel->setEditable (false, true, false);
    tempoLabel->setColour (juce::Label::backgroundColourId, juce::Colour (0x00202020));
    tempoLabel->setColour (juce::Label::textColourId, juce::Colour (0xffffffff));
    tempoLabel->setColour (juce::Label::outlineColourId, juce::Colour (0x00000000));
    tempoLabel->addListener (this);

    labelDSP = makeLabel ("labelDSP", "DSP\n", juce::Font (12.0f));
    labelDSP->setTooltip (TRANS ("Shows an estimate of the DSP resources used"));
    labelDSP->setColour (juce::Label::backgroundColourId, juce::Colour (0x5d808080));
    labelDSP->setColour (juce::Label::textColourId, juce::Colour (0xffffffff));
    labelDSP->setColour (juce::Label::outlineColourId, juce::Colour (0xff000000));
    // Clicks pass through this label, and through the meter over it, to the status bar, where
    // mouseDown opens the load graph.
    labelDSP->setInterceptsMouseClicks (false, false);

    projectLabel = makeLabel ("projectLabel", "No Project", styled (17.0f, "Regular"));
    projectLabel->setTooltip (TRANS ("The Loaded Project"));
    projectLabel->setColour (juce::Label::backgroundColourId, juce::Colour (0x5dbdbdbd));
    projectLabel->setColour (juce::Label::textColourId, juce::Colour (0xffffffff));
    projectLabel->setColour (juce::Label::outlineColourId, juce::Colour (0xff000000));
    // The label's clicks reach mouseDown of this object with the label as eventComponent, which is
    // how they are told apart from clicks on the bar.
    projectLabel->addMouseListener (this, false);

    dspBar = std::make_unique<juce::Slider> ("new slider");
    dspBar->setRange (0.0, 100.0, 0.0);
    dspBar->setSliderStyle (juce::Slider::LinearBar);
    dspBar->setTextBoxStyle (juce::Slider::NoTextBox, true, 80, 30);
    dspBar->setColour (juce::Slider::backgroundColourId, juce::Colour (0x00808080));
    dspBar->setColour (juce::Slider::thumbColourId, juce::Colour (0xff4e74b5));
    dspBar->setColour (juce::Slider::trackColourId, juce::Colour (0x7f323232));
    dspBar->addListener (this);
    dspBar->setInterceptsMouseClicks (false, false);

    // Without a controller manager there is no box; the loop that adds the children and resized
    // both allow for the null pointer.
    if (auto* controllers = module.getControllerManager())
    {
        controllerMapBarComp = std::make_unique<ControllerMapBarComp> (*controllers);
        controllerMapBarComp->setName ("controllerMapBarComp");
    }

    tempoTitleLabel = makeLabel ("tempoTitleLabel", TRANS ("Project Tempo:"), styled (10.0f, "Regular"));
    tempoTitleLabel->setColour (juce::Label::textColourId, juce::Colour (0xffbebebe));

    labelActiveCue = makeLabel ("labelActiveCue", {}, styled (15.0f, "Bold"));
    labelActiveCue->setTooltip (TRANS ("The last fired cue"));
    labelActiveCue->setColour (juce::Label::backgroundColourId, juce::Colour (0xff4ab8c1));
    labelActiveCue->setColour (juce::Label::textColourId, juce::Colour (0xff000000));

    labelNextCue = makeLabel ("labelNextCue", {}, styled (12.0f, "Regular"));
    labelNextCue->setTooltip (TRANS ("The next cue to fire when you hit GO"));
    labelNextCue->setColour (juce::Label::backgroundColourId, juce::Colour (0xff59c463));
    labelNextCue->setColour (juce::Label::textColourId, juce::Colour (0xff000000));

    for (juce::Component* child : { (juce::Component*) tempoLabel.get(), (juce::Component*) labelDSP.get(),
                                    (juce::Component*) projectLabel.get(), (juce::Component*) dspBar.get(),
                                    (juce::Component*) controllerMapBarComp.get(),
                                    (juce::Component*) tempoTitleLabel.get(), (juce::Component*) labelActiveCue.get(),
                                    (juce::Component*) labelNextCue.get() })
        if (child != nullptr)
            addAndMakeVisible (child);

    showOverruns = ProgramSettings::get().getBoolValue (SettingsKeys::ShowDSPoverruns, false);
    dataModule->getCueListManager().getListNotifier().addChangeListener (this);
    setSize (600, 30);

    project->addChangeListener (this);
    if (audioCore != nullptr)
    {
        // Without an audio core this stays null, and the timer then measures nothing until a
        // source is handed in.
        audioCoreSource = std::make_unique<AudioCoreSource> (*audioCore);
        audioCore->addChangeListener (this);
        audioCore->getGraphProcessor().addChangeListener (this);
        tempoLabel->setText (oneDecimal (audioCore->getGraphProcessor().getTempo()), juce::dontSendNotification);
    }

    // The first tick comes before any device change: show the device as it is.
    readDeviceFormat();
    updateCueLabels();
    projectLabel->setText (project->getProjectName(), juce::dontSendNotification);
    projectLabel->setTooltip (project->getProjectName());
    startTimer (measureIntervalMs);
}

StatusBar::~StatusBar()
{
    // The timer and the registrations end before the children are deleted, because the callbacks
    // write to the labels and the meter.
    stopTimer();
    dataModule->getCueListManager().getListNotifier().removeChangeListener (this);
    project->removeChangeListener (this);
    if (audioCore != nullptr)
    {
        audioCore->removeChangeListener (this);
        audioCore->getGraphProcessor().removeChangeListener (this);
    }
    projectLabel->removeMouseListener (this);

    tempoLabel.reset();
    labelDSP.reset();
    projectLabel.reset();
    dspBar.reset();
    controllerMapBarComp.reset();
    tempoTitleLabel.reset();
    labelActiveCue.reset();
    labelNextCue.reset();
}

void StatusBar::setDeviceLoadSource (DeviceLoadSource* source)
{
    // The source is held by pointer and must stay alive while it is set. Null goes back to the
    // audio core's own figures, as getSource prefers the given source. The device format is read
    // again at once, since it may differ between the two.
    givenSource = source;
    readDeviceFormat();
}

DeviceLoadSource* StatusBar::getSource() const noexcept
{
    return givenSource != nullptr ? givenSource : audioCoreSource.get();
}

//==============================================================================
void StatusBar::timerCallback()
{
    // Without a source the tick ends here, so the history does not advance and the meter keeps its
    // last value.
    auto* source = getSource();
    if (source == nullptr)
        return;

    // The limit keeps the stored values between 0 and 1, the range that DSPlogComp needs to draw
    // them inside its height.
    const auto load = juce::jlimit (0.0, 1.0, source->getCpuUsage());
    // Full load is the starting value and stands when an overrun was counted since the last tick;
    // otherwise the measured load replaces it. An overrun at a load of 0.3 therefore shows as
    // 100.0% and enters the history as 1.
    auto shown = 1.0;
    auto overrun = false;

    if (showOverruns)
    {
        const auto count = source->getXRunCount();
        // A restarted device counts from 0 again: its count is the new
        // baseline, so its next overrun shows at once.
        if (count < lastXRunCount)
            lastXRunCount = count;
        else if (count > lastXRunCount)
        {
            // The rise is taken as one event however large it is: going from 3 to 5 within one
            // interval gives a single full-load value.
            lastXRunCount = count;
            overrun = true;
        }
    }

    if (! overrun)
    {
        // Clearing and raising the warning use separate limits, so a load lying between them
        // leaves the colour as it is and the bar does not flicker around one value. A tick with an
        // overrun skips this block and so cannot clear the warning.
        if (load < warningOffBelow && dspWarningShown)
        {
            dspWarningShown = false;
            dspBar->setColour (juce::Slider::thumbColourId, colourActiveGreen.brighter (0.4f));
        }
        shown = load;
    }

    // The colour is changed only on the step into the warning; the flag keeps later ticks from
    // setting it again.
    if ((overrun || load > warningOnAbove) && ! dspWarningShown)
    {
        dspWarningShown = true;
        dspBar->setColour (juce::Slider::thumbColourId, colourWarningPink);
    }

    showLoadText (shown);
    // The meter runs slightly ahead of the load: 0.5 sets 52.5, and 0.96 gives 100.8, which the
    // slider limits to its maximum of 100.
    dspBar->setValue (105.0 * shown, juce::dontSendNotification);

    // After the write the index moves on and wraps to 0 after the last slot. It then points at the
    // oldest value, which the next tick overwrites and from which DSPlogComp starts its walk.
    dspHistory[(size_t) historyWriteIndex] = shown;
    historyWriteIndex = historyWriteIndex + 1 < historySize ? historyWriteIndex + 1 : 0;
}

void StatusBar::showLoadText (double shown)
{
    // %g drops trailing zeros and hides the inexact tail of the float, so the rates read "48" and
    // "44.1". A load of 0.123 with 512 samples at 48 kHz gives "DSP:12.3%" above "Buffer:512 @
    // 48".
    const auto format = deviceOpen ? "Buffer:" + juce::String (bufferSize) + " @ "
                                         + juce::String::formatted ("%g", (double) sampleRateKHz)
                                   : TRANS ("No audio device");
    labelDSP->setText ("DSP:" + oneDecimal (shown * 100.0) + "%\n" + format, juce::dontSendNotification);
}

void StatusBar::readDeviceFormat()
{
    // Stores the buffer size and rate for showLoadText. With a device open the label is not
    // rewritten here, so a new format appears with the next tick.
    auto* source = getSource();
    auto* device = source != nullptr ? source->getOpenDevice() : nullptr;
    deviceOpen = device != nullptr;
    // Without a device there is no load to wait for: it is told at once.
    if (! deviceOpen)
        showLoadText (0.0);
    // The text for a missing device uses neither of these values, which is why it can be shown
    // before they take their fallbacks.
    bufferSize = device != nullptr ? device->getCurrentBufferSizeSamples() : bufferSizeWithoutDevice;
    const auto rate = device != nullptr ? device->getCurrentSampleRate() : sampleRateWithoutDevice;
    sampleRateKHz = (float) (rate / 1000.0);
}

void StatusBar::updateCueLabels()
{
    // The two labels have different origins: the last fired cue comes from the manager, the next
    // one from the armed list. Without an armed list the next label is empty and dimmed, even if a
    // cue was fired before.
    auto& cues = dataModule->getCueListManager();
    auto* armed = cues.getArmedList();
    showCue (*labelActiveCue, cues.getLastFiredCue());
    showCue (*labelNextCue, armed != nullptr ? armed->getNextCue() : nullptr);
}

void StatusBar::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // One callback serves all the broadcasters. Cues and tempo are refreshed only for their own
    // source, while the project name and device format are read again on every message, so the
    // project and the audio core need no branch of their own.
    if (source == &dataModule->getCueListManager().getListNotifier())
        updateCueLabels();

    // dontSendNotification keeps this text from coming back through labelTextChanged and setting
    // the tempo a second time.
    if (audioCore != nullptr && source == &audioCore->getGraphProcessor())
        tempoLabel->setText (oneDecimal (audioCore->getGraphProcessor().getTempo()), juce::dontSendNotification);

    const auto name = project->getProjectName();
    projectLabel->setText (name, juce::dontSendNotification);
    projectLabel->setTooltip (name);

    readDeviceFormat();
}

void StatusBar::labelTextChanged (juce::Label* label)
{
    if (label != tempoLabel.get() || audioCore == nullptr)
        return;

    // Text that is no number reads as 0, which the player ignores; its change
    // message then writes the tempo in force back into the label.
    audioCore->getGraphProcessor().setTempo ((double) (float) label->getText().getDoubleValue());
}

//==============================================================================
void StatusBar::mouseDown (const juce::MouseEvent& event)
{
    if (event.eventComponent == projectLabel.get())
    {
        // isCommandDown means the command key on macOS and ctrl elsewhere. A plain left click on
        // the project label does nothing, and it does not open the load graph either.
        if (event.mods.isRightButtonDown() || event.mods.isCommandDown())
            showProjectMenu();
        return;
    }

    if (event.eventComponent != this)
        return;

    // The call-out box takes over the graph and may stay open after this bar is gone. The width of
    // 600 replaces the graph's own 400 and gives one pixel for each value of the history.
    auto graph = std::make_unique<DSPlogComp> (*this);
    graph->setSize (600, 120);
    juce::CallOutBox::launchAsynchronously (std::move (graph), getScreenBounds(), nullptr);
}

juce::PopupMenu StatusBar::createProjectMenu()
{
    auto& commands = CommandManager::get();
    juce::PopupMenu menu;
    menu.addSectionHeader (project->getProjectName());
    menu.addCommandItem (&commands, CommandIDs::newProject);
    menu.addSeparator();
    menu.addCommandItem (&commands, CommandIDs::openProject);
    menu.addCommandItem (&commands, CommandIDs::closeProject);

    juce::PopupMenu recent;
    const auto names = project->getRecentProjectNames();
    // The item ID carries the index into the recent list, and showProjectMenu subtracts the same
    // base to get it back.
    for (int i = 0; i < names.size(); ++i)
        recent.addItem (firstRecentProjectId + i, names[i], true, false);
    menu.addSubMenu (TRANS ("Recent Projects"), recent);

    menu.addSeparator();
    menu.addCommandItem (&commands, CommandIDs::saveProject);
    menu.addCommandItem (&commands, CommandIDs::saveProjectAs);
    menu.addCommandItem (&commands, CommandIDs::renameProject);
    menu.addSeparator();
    menu.addCommandItem (&commands, CommandIDs::projectOptions);

    // The status bar invokes the chosen command itself, whoever shows the
    // menu: the items keep their key descriptions but not the manager.
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
    {
        auto& item = it.getItem();
        // The iterator also enters the submenu. Section headers, separators and recent projects
        // carry no command manager and are left as they are.
        if (item.commandManager == nullptr)
            continue;
        // The menu would normally ask the manager for the shortcut text, so it is copied before
        // the manager is cleared. If a command has several keys, the first one is shown.
        if (auto keys = commands.getKeyMappings()->getKeyPressesAssignedToCommand (item.itemID); ! keys.isEmpty())
            item.shortcutKeyDescription = keys.getFirst().getTextDescriptionWithIcons();
        // With a manager still set, the menu would invoke the command by itself, and
        // showProjectMenu would then invoke it once more.
        item.commandManager = nullptr;
    }
    return menu;
}

void StatusBar::showProjectMenu()
{
    // A result of 0 means that the menu was closed without a choice.
    const auto result = PromptService::get().showMenu (createProjectMenu());
    if (result == 0)
        return;

    // The recent range is tested before the commands, so no command ID may lie inside it. For
    // example firstRecentProjectId + 2 opens the third recent project. Other results must be known
    // to the command manager, which then invokes them asynchronously.
    const auto recentIndex = result - firstRecentProjectId;
    if (recentIndex >= 0 && recentIndex < maxRecentProjectsInMenu)
        project->openRecentProject (recentIndex);
    else if (CommandManager::get().getCommandForID (result) != nullptr)
        CommandManager::get().invokeDirectly (result, true);
}

//==============================================================================
void StatusBar::paint (juce::Graphics& g)
{
    // Black at the top edge fades to clear at y 20, the height of the filled strip, so the shade
    // ends without a visible edge.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff000000), 0.0f, 0.0f, juce::Colour (0x00000000), 0.0f,
                                             20.0f, false));
    g.fillRect (0, 0, getWidth(), 20);
}

void StatusBar::resized()
{
    const auto w = (float) getWidth();
    const auto h = getHeight();
    const auto share = [w] (float f) { return juce::roundToInt (w * f); };

    // Each width is rounded once and the positions are sums of these rounded widths, so neighbours
    // meet without gaps or overlaps. At a width of 600 the five are 116, 105, 132, 157 and 76,
    // which puts the tempo at x 510 and ends it at 586.
    const auto p = share (0.194f);
    const auto d = share (0.1751f);
    const auto c = share (0.2203f);
    const auto q = share (0.2618f);
    const auto t = share (0.1262f);
    const auto cueSplit = juce::roundToInt ((float) h * 0.6f);

    projectLabel->setBounds (0, 0, p, h);
    // The label and the meter share the same bounds; the meter was added later and so is drawn
    // over the label.
    labelDSP->setBounds (p, 0, d, h);
    dspBar->setBounds (p, 0, d, h);
    if (controllerMapBarComp != nullptr)
        controllerMapBarComp->setBounds (p + d, 0, c, h);
    // At a height of 30 the active cue gets the upper 18 pixels and the next cue the lower 12.
    labelActiveCue->setBounds (p + d + c, 0, q, cueSplit);
    labelNextCue->setBounds (p + d + c, cueSplit, q, juce::roundToInt ((float) h * 0.4f));
    tempoTitleLabel->setBounds (p + d + c + q, 0, t, 10);
    // The tempo takes what is left under its 10-pixel title, so the bar must be higher than 10 for
    // it to show.
    tempoLabel->setBounds (p + d + c + q, 10, t, h - 10);
}
