// Hundreds of damaged copies of a real chain file loaded into a rig with
// chains: cut short, bytes flipped, garbage put in, nested deep, numbers
// made huge or meaningless.  No load may crash or hang, and every file that
// is refused must leave the whole rig exactly as it was.
#include "engine/support/ChainManagerTestSupport.h"
#include "engine/chains/ChainSettingsContainer.h"
#include "support/Deadline.h"
#include "support/HostileXml.h"

namespace
{
/** Answers every alert with its first button and counts them, whatever a
    damaged file makes the program say. */
struct AnswerEveryAlert : PromptService
{
    explicit AnswerEveryAlert (PromptService& previousToRestore) : previous (previousToRestore) { install (this); }
    ~AnswerEveryAlert() override { install (&previous); }

    int showAlert (const Alert& alert) override
    {
        ++numAlerts;
        return alert.buttons.empty() ? 1 : alert.buttons.front().result;
    }
    bool askForName (const juce::String&, const juce::String&, juce::String&) override { return false; }
    std::optional<juce::File> chooseFileToOpen (const juce::String&, const juce::File&, const juce::String&) override
    {
        return {};
    }
    std::optional<juce::File> chooseFileToSave (const juce::String&, const juce::File&, const juce::String&) override
    {
        return {};
    }
    std::optional<juce::Array<juce::File>> chooseFolders (const juce::String&, const juce::Array<juce::File>&) override
    {
        return {};
    }
    int showMenu (const juce::PopupMenu&) override { return 0; }
    int showDialog (const juce::String&, juce::Component&) override { return 0; }

    PromptService& previous;
    int numAlerts = 0;
};

/** Makes damaged copies of one document, repeatably (fixed seed).  It
    works on bytes: damage need not be valid text. */
struct Mutator
{
    std::string mutate (const std::string& text)
    {
        switch (random.nextInt (6))
        {
            case 0: return text.substr (0, (size_t) random.nextInt ((int) text.size()));
            case 1: return flipBytes (text);
            case 2: return insertAt (text, pick ({ "<", ">", "&", "\"", "<?x?>", "]]>", "<!--", "<a>", "/>", "</ChainSettings>",
                                                   "<![CDATA[", "&#0;", "\xc3", "<!DOCTYPE a>", " x=\"1\"" }));
            case 3: return insertAfterTag (text, HostileXml::deep (pick ({ 50, 300, 10000, 100000 })).toStdString());
            case 4: return replaceNumber (text);
            default: return replaceNumber (flipBytes (text));
        }
    }

    std::string flipBytes (std::string text)
    {
        for (int n = 1 + random.nextInt (8); --n >= 0;)
            text[(size_t) random.nextInt ((int) text.size())] = (char) random.nextInt (256);
        return text;
    }

    std::string insertAt (std::string text, const std::string& piece)
    {
        return text.insert ((size_t) random.nextInt ((int) text.size()), piece);
    }

    // Balanced, so that only the bound on nesting refuses it.
    std::string insertAfterTag (std::string text, const std::string& piece)
    {
        auto at = text.find ('>', (size_t) random.nextInt ((int) text.size()));
        if (at == std::string::npos || text[at - 1] == '?')
            at = text.find ("<ChainSettings") - 1;
        return text.insert (at + 1, piece);
    }

    std::string replaceNumber (const std::string& text)
    {
        // A random attribute value that holds a number.
        std::vector<size_t> starts;
        for (auto i = text.find ("=\""); i != std::string::npos; i = text.find ("=\"", i + 1))
            if (std::isdigit ((unsigned char) text[i + 2]) || text[i + 2] == '-')
                starts.push_back (i + 2);
        if (starts.empty())
            return text;

        const auto start = starts[(size_t) random.nextInt ((int) starts.size())];
        const auto end = text.find ('"', start);
        const char* numbers[] { "9.2e18", "2147483647", "-2147483648", "1e308", "-1e308", "nan", "inf", "-0", "+",
                                "", " ", "1e-320", "99999999999999999999", "0x10", "3,5", "1e", "--1" };
        return text.substr (0, start) + numbers[random.nextInt ((int) std::size (numbers))] + text.substr (end);
    }

    template <typename T>
    T pick (std::initializer_list<T> choices)
    {
        return *(choices.begin() + random.nextInt ((int) choices.size()));
    }

    juce::Random random { 20261214 };
};

/** Everything a chain load could touch, cheaply (no plug-in state is
    captured): both chains' settings and plug-in order, each slot's
    identity, flags and parameter values, and the graph's nodes and
    connections. */
juce::String rigState (ChainRig& rig, ProcessorChain& target, ProcessorChain& other)
{
    juce::String state;
    for (auto* chain : { &target, &other })
    {
        ChainSettingsContainer settings;
        settings.captureFrom (chain);
        juce::ValueTree tree ("ChainSettings");
        settings.writeToValueTree (tree);
        state << tree.toXmlString() << "\n";

        for (int i = 0; i < chain->getNumPlugins(); ++i)
        {
            auto* slot = chain->getPlugin (i);
            state << juce::String::toHexString ((juce::pointer_sized_int) slot) << " " << slot->getName() << " "
                  << (int) slot->isBypassed() << (int) slot->isProcessingEnabled() << ":";
            for (auto* parameter : slot->getPlugin()->getParameters())
                state << " " << parameter->getValue();
            state << "\n";
        }
    }
    state << "nodes " << rig.router.getNumNodes() << ", connections " << rig.router.getNumConnections();
    return state;
}
} // namespace

TEST (ChainFileFuzz, DamagedFilesNeverCrashHangOrChangeTheRigWhenRefused)
{
    ChainRig rig;
    rig.know (PluginFormatList::vst3Index, "VelarionTestGain");
    rig.know (PluginFormatList::vst3Index, "VelarionTestLatency");

    auto* source = rig.chain ("Source");
    // One plug-in: every file that loads makes a new instance, which costs
    // far more than reading the file.
    setGain (*rig.addSlot (*source, PluginFormatList::vst3Index, "VelarionTestGain"), 0.3f);
    source->setManualDelayMs (5.0f);
    source->setDelayMode (ProcessorChain::manualDelay);

    const auto folder = rig.appData.getHome().getChildFile ("fuzz");
    const auto original = folder.getChildFile ("source.chain");
    ASSERT_TRUE (rig.manager.saveChainToFile (source, original).wasOk());
    const auto originalText = original.loadFileAsString().toStdString();

    auto* target = rig.chain ("Target");
    rig.addSlot (*target, PluginFormatList::vst3Index, "VelarionTestGain");
    auto* other = rig.chain ("Other");
    rig.addSlot (*other, PluginFormatList::vst3Index, "VelarionTestLatency");

    AnswerEveryAlert prompts (rig.prompts);
    Mutator mutator;
    const auto file = folder.getChildFile ("damaged.chain");
    int refused = 0, loaded = 0;
    constexpr int numFiles = 200;

    for (int i = 0; i < numFiles; ++i)
    {
        const auto damaged = mutator.mutate (originalText);
        ASSERT_TRUE (file.replaceWithData (damaged.data(), damaged.size()));
        const auto before = rigState (rig, *target, *other);

        juce::Result result = juce::Result::ok();
        {
            Deadline deadline (10000, "loading damaged chain file " + juce::String (i));
            result = rig.manager.loadChainFromFile (target, file);
        }

        if (result.failed())
        {
            ++refused;
            ASSERT_EQ (rigState (rig, *target, *other), before)
                << "file " << i << " was refused (" << result.getErrorMessage() << ") but changed the rig:\n"
                << damaged.substr (0, 2000);
        }
        else
        {
            ++loaded;
        }

    }

    // The mix matters: most damage must be caught, and some must still load.
    EXPECT_GT (refused, numFiles / 2);
    EXPECT_GT (loaded, 0);
    EXPECT_GE (prompts.numAlerts, refused);
    std::cout << "[          ] " << refused << " refused, " << loaded << " loaded\n";
}
