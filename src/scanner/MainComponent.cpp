/*
 * Builds the scanner window's content and keeps it in step with the scan. The constructor creates
 * the scan master and listens to it; each change message then copies its progress and status text
 * here. The status label is set directly, while the progress bar reads the progress member by
 * itself. Cancelling goes through the application, which picks the exit status.
 */
#include "scanner/MainComponent.h"
#include "scanner/NewScannerApplication.h"
#include "look/HalvendorLookAndFeel.h"

namespace
{
void styleScannerLabel (juce::Label& label, float fontHeight)
{
    label.setFont (juce::Font (fontHeight, juce::Font::plain));
    label.setJustificationType (juce::Justification::centred);
    label.setEditable (false, false, false);
    label.setColour (juce::Label::textColourId, juce::Colours::white);
    label.setColour (juce::TextEditor::textColourId, juce::Colours::black);
    label.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
}
} // namespace

MainComponent::MainComponent (int formatIndex, const juce::StringArray& listedFiles, bool resumed)
{
    // Made the default before the scan master exists, so that a folder dialog opened by its
    // constructor already has this look.
    lookAndFeel = std::make_unique<HalvendorLookAndFeel>();
    juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel.get());

    progress = 0.0;
    scanMaster = std::make_unique<ScanMaster> (formatIndex, listedFiles, resumed);
    scanMaster->addChangeListener (this);

    // The bar keeps a reference to progress, not a copy, so the member must outlive it.
    progressBar = std::make_unique<juce::ProgressBar> (progress);
    progressBar->setName ("progBar");
    addAndMakeVisible (*progressBar);

    titleLabel = std::make_unique<juce::Label> ("new label", TRANS ("Testing Plugins:"));
    styleScannerLabel (*titleLabel, 20.0f);
    addAndMakeVisible (*titleLabel);

    statusLabel = std::make_unique<juce::Label> ("lastPlugLabel", "-");
    styleScannerLabel (*statusLabel, 15.0f);
    addAndMakeVisible (*statusLabel);

    cancelButton = std::make_unique<juce::TextButton> ("test");
    cancelButton->setButtonText (TRANS ("Cancel"));
    cancelButton->addListener (this);
    addAndMakeVisible (*cancelButton);

    // Last, because setSize calls resized, which uses all four child components.
    setSize (520, 200);
}

MainComponent::~MainComponent()
{
    // Order matters: no more callbacks first, then the components go while their look and feel
    // still exists, and the default is cleared before that object is deleted.
    scanMaster->removeChangeListener (this);
    progressBar = nullptr;
    titleLabel = nullptr;
    statusLabel = nullptr;
    cancelButton = nullptr;
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    lookAndFeel = nullptr;
    scanMaster = nullptr;
}

void MainComponent::paint (juce::Graphics& g) { g.fillAll (juce::Colour (0xff424245)); }

void MainComponent::resized()
{
    progressBar->setBounds (juce::roundToInt (getWidth() * 0.05), 80, juce::roundToInt (getWidth() * 0.9), 24);
    titleLabel->setBounds (0, 32, getWidth(), 24);
    statusLabel->setBounds (8, 108, getWidth() - 16, 24);
    // Fixed, so near the middle only at the width of 520 (209 + 48 = 257); the bar follows the
    // width (26 to 494 there).
    cancelButton->setBounds (209, 144, 96, 24);
}

void MainComponent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Reads the present state, since several change messages may be merged into one callback.
    progress = scanMaster->getProgress();
    statusLabel->setText (scanMaster->getStatusText(), juce::dontSendNotification);
}

void MainComponent::buttonClicked (juce::Button* button)
{
    if (button == cancelButton.get())
        NewScannerApplication::quitBeforeTheEnd();
}
