#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <memory>

/** The one way the program reads an XML document that comes from outside
    (its own files on disk, files the user picks, XML stored inside a
    settings file).  JUCE's own parser trusts its input: a malformed tag can
    keep it looping for ever, deep nesting overflows its stack, and it
    returns the part it understood of a broken file as if that were all.

    This reader parses with expat, which checks that the whole document is
    well formed, and builds the element tree itself while it enforces the
    bounds below; it never throws (running out of memory is reported as a
    failure).  A document type declaration is refused: none of the
    program's files has one, and it is where entity expansion lives.

    toValueTree turns an element into a value tree without letting a bad
    "base64:" attribute make JUCE allocate what its length prefix claims (a
    negative or huge length throws std::bad_alloc out of
    juce::ValueTree::fromXml).

    Every failure comes back as a juce::Result whose message says what was
    wrong and where (line and column), ready to be shown to the user.
    Thread-safe: nothing is shared between calls. */
class XmlFileReader
{
public:
    struct Limits
    {
        juce::int64 maxBytes = 256 * 1024 * 1024; // the whole document
        int maxDepth = 256;                       // elements inside elements
        int maxElements = 2'000'000;
        int maxAttributes = 20'000;               // of one element
        size_t maxValueBytes = 128 * 1024 * 1024; // one attribute value or one text
    };

    /** Reads the file's document element into document (null on failure).
        Only a regular file is read (RegularFileReader): a FIFO, socket or
        device is refused without waiting for it. */
    static juce::Result readFile (const juce::File& file, std::unique_ptr<juce::XmlElement>& document,
                                  const Limits& limits);

    /** The same for a document held in a string (taken as UTF-8 whatever
        its declaration says). */
    static juce::Result readText (const juce::String& text, std::unique_ptr<juce::XmlElement>& document,
                                  const Limits& limits);

    /** Reads the file and converts it with toValueTree. */
    static juce::Result readValueTree (const juce::File& file, juce::ValueTree& tree, const Limits& limits);

    /** juce::ValueTree::fromXml, after checking every "base64:" attribute;
        tree is invalid on failure. */
    static juce::Result toValueTree (const juce::XmlElement& element, juce::ValueTree& tree);

    /** Whether the file is a JUCE properties file that can be opened
        safely: readable by readFile, with the root "PROPERTIES".  The
        properties file parses it again with JUCE's parser, which is slow on
        long attribute values full of escaped characters, so by default a
        value may hold 64 KB (settings are short; lists are stored as
        elements). */
    static juce::Result checkPropertiesFile (const juce::File& file, const Limits& limits);

    /** The same with the default limits. */
    static juce::Result readFile (const juce::File& file, std::unique_ptr<juce::XmlElement>& document)
    {
        return readFile (file, document, Limits());
    }
    static juce::Result readText (const juce::String& text, std::unique_ptr<juce::XmlElement>& document)
    {
        return readText (text, document, Limits());
    }
    static juce::Result readValueTree (const juce::File& file, juce::ValueTree& tree)
    {
        return readValueTree (file, tree, Limits());
    }
    static juce::Result checkPropertiesFile (const juce::File& file)
    {
        Limits limits;
        limits.maxValueBytes = 64 * 1024;
        return checkPropertiesFile (file, limits);
    }

    /** A number written as text in a file: an optional sign, digits with
        an optional fraction, an optional exponent, white space around it;
        nothing else ("+", "nan", "inf", "0x10" and "" are refused), and the
        value must be finite. */
    static bool parseNumber (const juce::String& text, double& result);

    /** The same for a whole number that fits an int. */
    static bool parseInt (const juce::String& text, int& result);

    XmlFileReader() = delete;
};
