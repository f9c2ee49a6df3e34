// The checked XML reader: documents that hung, crashed or threw JUCE's
// parser, documents that JUCE reads only in part, the bounds, and the
// strict number texts that readers of files use.
#include "base/XmlFileReader.h"
#include "support/Deadline.h"
#include "support/HostileXml.h"
#include <gtest/gtest.h>

namespace
{
juce::Result readText (const juce::String& text, std::unique_ptr<juce::XmlElement>& xml,
                       const XmlFileReader::Limits& limits = XmlFileReader::Limits())
{
    // Lives until the return, so the whole parse falls under it. The start of the text is given to
    // name the document that took too long.
    Deadline deadline (5000, "reading " + text.substring (0, 60));
    return XmlFileReader::readText (text, xml, limits);
}
} // namespace

// Two outcomes are accepted: the parser refuses the document, or it reads it and the conversion to
// a value tree refuses it. A document that passes both stages fails the test.
TEST (XmlFileReader, RefusesWhatHungCrashedOrThrewJuceWithAReason)
{
    for (const auto& [label, text] : HostileXml::all())
    {
        SCOPED_TRACE (label);
        std::unique_ptr<juce::XmlElement> xml;
        const auto read = readText (text, xml);

        if (read.failed())
        {
            // On failure no element is handed over, and the message opens with the line at fault,
            // so a user can find the place.
            EXPECT_EQ (xml, nullptr);
            EXPECT_TRUE (read.getErrorMessage().startsWith ("Line ")) << read.getErrorMessage();
            continue;
        }

        // Well formed as XML; the value tree conversion refuses it.
        ASSERT_NE (xml, nullptr);
        // Reached by documents whose trouble lies in a base64:chunkData attribute. That is
        // ordinary text to an XML parser and is only decoded for a value tree, so the refusal has
        // to come from toValueTree() and leave the tree invalid.
        juce::ValueTree tree;
        const auto converted = XmlFileReader::toValueTree (*xml, tree);
        EXPECT_TRUE (converted.failed());
        EXPECT_TRUE (converted.getErrorMessage().contains ("base64:chunkData")) << converted.getErrorMessage();
        EXPECT_FALSE (tree.isValid());
    }
}

// For a sound document, with an escape, a comment and text, the result must equal that of JUCE's
// own parser.
TEST (XmlFileReader, ADocumentIsReadWholeOrNotAtAll)
{
    const juce::String good = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                              "<Root a=\"1\" b=\"x &amp; y\"><Child/><!-- note --><Child c=\"2\">text</Child></Root>\n";

    std::unique_ptr<juce::XmlElement> xml;
    ASSERT_TRUE (readText (good, xml).wasOk());
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->isEquivalentTo (juce::parseXML (good).get(), false));

    // Taking 10 characters off the good document leaves it ending in "text</Chil", inside a
    // closing tag. The junk case is the complete good document with a second root after it, so
    // refusing it depends on reading on past the first root.
    const std::vector<std::pair<const char*, juce::String>> refused {
        { "empty", "" },
        { "cut short", good.substring (0, good.length() - 10) },
        { "junk after the root", good + "<Root/>" },
        { "mismatched tags", "<Root><Child></Root></Child>" },
        { "duplicate attribute", "<Root a=\"1\" a=\"2\"/>" },
        { "document type", "<!DOCTYPE Root [<!ENTITY e \"x\">]><Root>&e;</Root>" },
        { "undefined entity", "<Root>&nothing;</Root>" },
        { "not XML", "VelarionChain ChainSettings" },
    };

    for (const auto& [label, text] : refused)
    {
        SCOPED_TRACE (label);
        EXPECT_TRUE (readText (text, xml).failed());
        // xml still holds the good document when the loop starts, so the first pass also shows
        // that a failed read clears an earlier result.
        EXPECT_EQ (xml, nullptr);
    }
}

// Each pair sits exactly on a limit and one step past it, so the limits are inclusive. The
// documents keep clear of the other limits, and the reason in the message shows which one stopped
// them.
TEST (XmlFileReader, BoundsAreKept)
{
    XmlFileReader::Limits limits;
    limits.maxBytes = 1000;
    limits.maxDepth = 8;
    limits.maxValueBytes = 100;
    limits.maxAttributes = 10;
    limits.maxElements = 50;

    auto nested = [] (int levels) { return HostileXml::deep (levels); };
    // The names a0, a1 and so on differ, since a repeated attribute would be refused for that
    // reason and not for the count.
    auto attributes = [] (int n)
    {
        juce::String text ("<Root");
        for (int i = 0; i < n; ++i)
            text << " a" << i << "=\"" << i << "\"";
        return text + "/>";
    };
    // The root counts as an element too, so n elements are the root and n - 1 children: 50 means
    // 49 times <e/>.
    auto elements = [] (int n) { return "<Root>" + juce::String::repeatedString ("<e/>", n - 1) + "</Root>"; };

    struct Case
    {
        const char* label;
        juce::String within, beyond;
        const char* reason;
    };
    // In the size case the tags and comment marks take 20 characters, so 980 times "x" gives
    // exactly 1000 bytes and 981 gives 1001. The filling sits in a comment because as text it
    // would break the value limit of 100 first.
    const Case cases[] {
        { "depth", nested (8), nested (9), "nested deeper" },
        { "attribute length", "<Root a=\"" + juce::String::repeatedString ("x", 100) + "\"/>",
          "<Root a=\"" + juce::String::repeatedString ("x", 101) + "\"/>", "longer than" },
        { "text length", "<Root>" + juce::String::repeatedString ("x", 100) + "</Root>",
          "<Root>" + juce::String::repeatedString ("x", 101) + "</Root>", "longer than" },
        { "attribute count", attributes (10), attributes (11), "attributes" },
        { "element count", elements (50), elements (51), "elements" },
        { "size", "<Root><!--" + juce::String::repeatedString ("x", 1000 - 20) + "--></Root>",
          "<Root><!--" + juce::String::repeatedString ("x", 1000 - 19) + "--></Root>", "larger than" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        std::unique_ptr<juce::XmlElement> xml;
        EXPECT_TRUE (readText (c.within, xml, limits).wasOk());
        const auto beyond = readText (c.beyond, xml, limits);
        EXPECT_TRUE (beyond.failed());
        EXPECT_TRUE (beyond.getErrorMessage().contains (c.reason)) << beyond.getErrorMessage();
    }
}

// juce::TemporaryFile only picks a name and does not create the file, so the first read meets a
// missing one.
TEST (XmlFileReader, FilesAreReadInTheirEncodingAndMissingOnesRefused)
{
    juce::TemporaryFile temp (".xml");
    const auto& file = temp.getFile();

    std::unique_ptr<juce::XmlElement> xml;
    EXPECT_TRUE (XmlFileReader::readFile (file, xml).failed());

    // UTF-16 with a byte order mark, as some editors save.
    const juce::String greeting (juce::CharPointer_UTF8 ("Gr\xc3\xbc\xc3\x9f" "e"));
    {
        // The block closes the stream, which writes out its buffer, before the file is read.
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        // The two true arguments ask for UTF-16 and for a byte order mark, from which the reader
        // has to recognise the encoding.
        out.writeText ("<Root name=\"" + greeting + "\"/>", true, true, nullptr);
    }
    ASSERT_TRUE (XmlFileReader::readFile (file, xml).wasOk());
    EXPECT_EQ (xml->getStringAttribute ("name"), greeting);

    juce::ValueTree tree;
    // JUCE marks binary properties with the base64: prefix, which is not part of the property's
    // name, and puts the number of bytes before the dot: "3." gives a block of 3 bytes under
    // "data".
    ASSERT_TRUE (file.replaceWithText ("<Chain base64:data=\"3.AAAAA\" n=\"1\"/>"));
    ASSERT_TRUE (XmlFileReader::readValueTree (file, tree).wasOk());
    ASSERT_NE (tree["data"].getBinaryData(), nullptr);
    EXPECT_EQ (tree["data"].getBinaryData()->getSize(), 3u);
    EXPECT_EQ (tree["n"].toString(), "1");

    // A value tree has properties and children but no place for text between them, so the text is
    // refused instead of being lost. The tree was valid after the previous read and must not keep
    // that content.
    ASSERT_TRUE (file.replaceWithText ("<Chain>stray text<Child/></Chain>"));
    EXPECT_TRUE (XmlFileReader::readValueTree (file, tree).failed());
    EXPECT_FALSE (tree.isValid());

    // Well-formed XML is not enough for a settings file: the root has to be PROPERTIES.
    ASSERT_TRUE (file.replaceWithText ("<SOMETHING/>"));
    EXPECT_TRUE (XmlFileReader::checkPropertiesFile (file).failed());
    ASSERT_TRUE (file.replaceWithText ("<PROPERTIES><VALUE name=\"a\" val=\"1\"/></PROPERTIES>"));
    EXPECT_TRUE (XmlFileReader::checkPropertiesFile (file).wasOk());
}

TEST (XmlFileReader, NumbersFromFilesAreNumbersAndNothingElse)
{
    const std::pair<const char*, double> numbers[] {
        { "0", 0.0 }, { "-3", -3.0 }, { "+2.5", 2.5 }, { " 12 ", 12.0 }, { ".5", 0.5 }, { "5.", 5.0 }, { "1e3", 1000.0 },
        { "2.5E-1", 0.25 },
    };
    for (const auto& [text, expected] : numbers)
    {
        // None of the expected values is -1, so a call that returns true without setting the
        // number is noticed.
        double value = -1.0;
        EXPECT_TRUE (XmlFileReader::parseNumber (text, value)) << text;
        EXPECT_DOUBLE_EQ (value, expected) << text;
    }

    // A plain strtod would accept several of these: it knows "nan", "inf" and "0x10", and it reads
    // the 12 of "12abc" and ignores the rest. "1e999" has the form of a number but is beyond the
    // range of a double.
    for (const char* text : { "", " ", "+", "-", ".", "e5", "1e", "1e+", "nan", "inf", "-inf", "0x10", "12abc", "1 2",
                              "1.2.3", "1e999" })
    {
        // Must still be 7 afterwards: a refused text leaves the caller's value alone, so a default
        // set beforehand stays in force.
        double value = 7.0;
        EXPECT_FALSE (XmlFileReader::parseNumber (text, value)) << text;
        EXPECT_EQ (value, 7.0) << text;
    }

    // The range is that of a 32-bit int: -2147483648 is its lowest value and 2147483648 is one
    // past its highest. 9.2e18 would fit 64 bits but not this. What counts is the value and not
    // the spelling, so "3.0" gives 3 while "1.5" is refused and not rounded.
    int whole = 0;
    EXPECT_TRUE (XmlFileReader::parseInt ("-2147483648", whole));
    EXPECT_EQ (whole, std::numeric_limits<int>::min());
    EXPECT_FALSE (XmlFileReader::parseInt ("2147483648", whole));
    EXPECT_FALSE (XmlFileReader::parseInt ("9.2e18", whole));
    EXPECT_FALSE (XmlFileReader::parseInt ("1.5", whole));
    EXPECT_TRUE (XmlFileReader::parseInt ("3.0", whole));
    EXPECT_EQ (whole, 3);
}
