/*
 * Parses XML with expat into a JUCE element tree under fixed bounds, and turns such trees into
 * value trees and text into numbers. Bytes from a file or a string go to parseBytes, which owns
 * the expat parser and runs a TreeBuilder on it; the callbacks grow the tree and stop the parse at
 * the first problem. Only a complete tree reaches the caller, and a failed read leaves the
 * document null. toValueTree checks a finished tree before JUCE converts it.
 */
#include "base/XmlFileReader.h"
#include "base/RegularFileReader.h"
#include <expat.h>
#include <cmath>
#include <limits>
#include <new>
#include <vector>

namespace
{
/** Builds the element tree from expat's callbacks and stops the parse at
    the first bound that is crossed.  The callbacks are called from C code:
    nothing may throw out of them, so each catches what it could throw. */
class TreeBuilder
{
public:
    // Neither the parser nor the limits are owned, and both must outlive the builder. The parser
    // keeps this object's address for its callbacks, so the builder must stay where it was made.
    TreeBuilder (XML_Parser p, const XmlFileReader::Limits& l) : parser (p), limits (l)
    {
        XML_SetUserData (parser, this);
        XML_SetElementHandler (parser, startElement, endElement);
        XML_SetCharacterDataHandler (parser, characterData);
        XML_SetStartDoctypeDeclHandler (parser, startDoctype);
        XML_SetEntityDeclHandler (parser, entityDeclaration);
    }

    juce::Result parse (const char* data, size_t numBytes)
    {
        // expat takes int lengths: feed large documents in pieces.
        constexpr size_t chunk = 1 << 24;
        // With 20000000 bytes the first call gets 16777216 and the second the remaining 3222784,
        // marked as last. The loop tests at its end so that an empty document still makes one
        // final call, in which expat reports the missing element.
        size_t done = 0;
        do
        {
            const auto length = std::min (chunk, numBytes - done);
            const bool last = done + length == numBytes;
            // A stop from a callback also ends up here. Its own reason comes first, since expat's
            // error would only say that parsing was aborted.
            if (XML_Parse (parser, data + done, (int) length, last ? XML_TRUE : XML_FALSE) != XML_STATUS_OK)
                return juce::Result::fail (problem.isNotEmpty() ? problem : where() + XML_ErrorString (XML_GetErrorCode (parser)));
            done += length;
        } while (done < numBytes);

        if (root == nullptr)
            return juce::Result::fail ("The document has no element.");
        return juce::Result::ok();
    }

    // Owns the whole tree through its child links; parseBytes takes it only after a successful
    // parse.
    std::unique_ptr<juce::XmlElement> root;

private:
    static void XMLCALL startElement (void* user, const XML_Char* name, const XML_Char** attributes)
    {
        auto& self = *static_cast<TreeBuilder*> (user);
        try
        {
            self.start (name, attributes);
        }
        catch (...)
        {
            self.stop ("There is not enough memory to read it.");
        }
    }

    static void XMLCALL endElement (void* user, const XML_Char*)
    {
        auto& self = *static_cast<TreeBuilder*> (user);
        try
        {
            // Text still waiting belongs to the element that is closing, so it is added before
            // that element leaves the stack. The stack can be empty here: expat may still report
            // the end of an empty root element whose start was refused.
            self.flushText();
            if (! self.open.empty())
                self.open.pop_back();
        }
        catch (...)
        {
            self.stop ("There is not enough memory to read it.");
        }
    }

    static void XMLCALL characterData (void* user, const XML_Char* text, int length)
    {
        auto& self = *static_cast<TreeBuilder*> (user);
        // expat may deliver one run of text in several calls, so the limit applies to the sum, in
        // UTF-8 bytes. Testing before the append keeps the buffer from passing the limit.
        if (self.text.size() + (size_t) length > self.limits.maxValueBytes)
        {
            self.stop ("A text is longer than " + juce::String ((juce::int64) self.limits.maxValueBytes) + " bytes.");
            return;
        }

        try
        {
            self.text.append (text, (size_t) length);
        }
        catch (...)
        {
            self.stop ("There is not enough memory to read it.");
        }
    }

    static void XMLCALL startDoctype (void* user, const XML_Char*, const XML_Char*, const XML_Char*, int)
    {
        // Entities are declared inside a document type declaration, so stopping here keeps a short
        // document from growing through nested entities.
        static_cast<TreeBuilder*> (user)->stop ("A document type declaration is not accepted.");
    }

    static void XMLCALL entityDeclaration (void* user, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                                           const XML_Char*, const XML_Char*, const XML_Char*)
    {
        static_cast<TreeBuilder*> (user)->stop ("An entity declaration is not accepted.");
    }

    void start (const XML_Char* name, const XML_Char** attributes)
    {
        // Text before this tag belongs to the parent and must be added ahead of the new child to
        // keep the document's order.
        flushText();

        // The stack holds the ancestors of the new element. With maxDepth 3, an element with two
        // ancestors is accepted and one with three is refused.
        if ((int) open.size() >= limits.maxDepth)
            return stop ("Its elements are nested deeper than " + juce::String (limits.maxDepth) + " levels.");

        if (++numElements > limits.maxElements)
            return stop ("It has more than " + juce::String (limits.maxElements) + " elements.");

        auto element = std::make_unique<juce::XmlElement> (juce::String::fromUTF8 (name));
        int numAttributes = 0;
        // expat passes names and values in turn, ended by a null: a[0] is the name and a[1] its
        // value. An early return frees the unfinished element, which is not yet in the tree.
        for (auto** a = attributes; *a != nullptr; a += 2)
        {
            // Each attribute added walks the ones before it.
            if (++numAttributes > limits.maxAttributes)
                return stop ("An element has more than " + juce::String (limits.maxAttributes) + " attributes.");

            const auto length = std::strlen (a[1]);
            if (length > limits.maxValueBytes)
                return stop ("The attribute \"" + juce::String::fromUTF8 (a[0]) + "\" is longer than "
                             + juce::String ((juce::int64) limits.maxValueBytes) + " bytes.");
            element->setAttribute (juce::Identifier (juce::String::fromUTF8 (a[0])),
                                   juce::String::fromUTF8 (a[1], (int) length));
        }

        // The plain pointer is taken before ownership moves to root or to the parent, because the
        // stack needs it afterwards.
        auto* raw = element.get();
        if (open.empty())
        {
            root = std::move (element);
        }
        else
        {
            open.back()->addChildElement (element.release());
        }
        open.push_back (raw);
    }

    // Text between tags becomes a text element, as JUCE's parser makes it;
    // white space alone is dropped.
    void flushText()
    {
        if (text.empty())
            return;

        auto content = juce::String::fromUTF8 (text.data(), (int) text.size());
        // Cleared even when the text is then dropped, so white space between two tags does not run
        // into the next text.
        text.clear();
        if (! open.empty() && content.containsNonWhitespaceChars())
            open.back()->addChildElement (juce::XmlElement::createTextElement (content));
    }

    void stop (const juce::String& reason)
    {
        // Callbacks may still come after the parser was told to stop, so the first reason is kept
        // and later ones are ignored.
        if (problem.isEmpty())
            problem = where() + reason;
        // XML_FALSE makes the stop final: the parse cannot be resumed, and XML_Parse returns an
        // error.
        XML_StopParser (parser, XML_FALSE);
    }

    juce::String where() const
    {
        // expat counts lines from 1 but columns from 0, hence the added 1.
        return "Line " + juce::String ((juce::int64) XML_GetCurrentLineNumber (parser)) + ", column "
               + juce::String ((juce::int64) XML_GetCurrentColumnNumber (parser) + 1) + ": ";
    }

    XML_Parser parser;
    const XmlFileReader::Limits& limits;
    // The elements not yet closed, outermost first. The pointers do not own: the tree under root
    // does.
    std::vector<juce::XmlElement*> open;
    // Text collected since the last tag, in UTF-8; flushText empties it.
    std::string text;
    int numElements = 0;
    juce::String problem;
};

juce::Result parseBytes (const char* data, size_t numBytes, const char* encoding,
                         std::unique_ptr<juce::XmlElement>& document, const XmlFileReader::Limits& limits)
{
    document.reset();

    if ((juce::int64) numBytes > limits.maxBytes)
        return juce::Result::fail ("It is larger than " + juce::String (limits.maxBytes) + " bytes.");

    // A null encoding lets expat find it from the document's start; a given one overrides what the
    // document declares.
    auto* parser = XML_ParserCreate (encoding);
    if (parser == nullptr)
        return juce::Result::fail ("There is not enough memory to read it.");

    auto result = juce::Result::ok();
    try
    {
        // The builder lives only inside this block, so it is gone before the parser it refers to
        // is freed. A failed parse destroys its partial tree with it.
        TreeBuilder builder (parser, limits);
        result = builder.parse (data, numBytes);
        if (result.wasOk())
            document = std::move (builder.root);
    }
    catch (...)
    {
        result = juce::Result::fail ("There is not enough memory to read it.");
    }

    // Reached on success, failure and exception alike, since nothing returns between the parser's
    // creation and here.
    XML_ParserFree (parser);
    return result;
}

/** JUCE writes binary data as "base64:name" = "<byte count>.<base64 text>"
    and reads it back by allocating the byte count first. */
bool isUsableBase64 (const juce::String& value)
{
    // Allows a count of 1 to 10 digits, which cannot overflow the 64-bit value it is read into
    // below.
    const auto dot = value.indexOfChar ('.');
    if (dot < 1 || dot > 10)
        return false;

    const auto count = value.substring (0, dot);
    if (! count.containsOnly ("0123456789"))
        return false;

    // Six bits per character: the text must be able to fill the block.
    const auto numChars = (juce::int64) value.length() - dot - 1;
    // "5.abcdefg" has 7 characters, room for 7 * 6 / 8 + 1 = 6 bytes, and passes. "1000.abcd" has
    // room for 4 and is refused before JUCE would allocate its 1000 bytes.
    return count.getLargeIntValue() <= (numChars * 6) / 8 + 1;
}

juce::Result checkForValueTree (const juce::XmlElement& element, int depth)
{
    // The default limit applies here, whatever limits the document was read with, as the element
    // may come from elsewhere. It also bounds this function's own recursion.
    if (depth > XmlFileReader::Limits().maxDepth)
        return juce::Result::fail ("Its elements are nested too deeply.");

    // flushText makes such elements from any text that is not white space, so a document that
    // parsed well can still be refused here.
    if (element.isTextElement())
        return juce::Result::fail ("The element holds text where only elements belong.");

    for (int i = 0; i < element.getNumAttributes(); ++i)
        if (const auto name = element.getAttributeName (i); name.startsWith ("base64:"))
            if (! isUsableBase64 (element.getAttributeValue (i)))
                return juce::Result::fail ("The attribute \"" + name + "\" of the element \"" + element.getTagName()
                                           + "\" holds no usable binary data.");

    for (auto* child : element.getChildIterator())
        if (auto result = checkForValueTree (*child, depth + 1); result.failed())
            return result;

    return juce::Result::ok();
}
} // namespace

juce::Result XmlFileReader::readFile (const juce::File& file, std::unique_ptr<juce::XmlElement>& document,
                                      const Limits& limits)
{
    document.reset();

    juce::MemoryBlock bytes;
    if (auto read = RegularFileReader::readAll (file, limits.maxBytes, bytes); read.failed())
        return read;

    try
    {
        // No encoding is given, as a file may declare its own. The catch covers what parseBytes
        // can throw outside its own try block, such as while it builds a message.
        return parseBytes (static_cast<const char*> (bytes.getData()), bytes.getSize(), nullptr, document, limits);
    }
    catch (...)
    {
        return juce::Result::fail ("There is not enough memory to read it.");
    }
}

juce::Result XmlFileReader::readText (const juce::String& text, std::unique_ptr<juce::XmlElement>& document,
                                      const Limits& limits)
{
    try
    {
        const auto* utf8 = text.toRawUTF8();
        // The string is handed over as UTF-8 whatever its XML declaration says, so a text that
        // declares another encoding is still read correctly.
        return parseBytes (utf8, std::strlen (utf8), "UTF-8", document, limits);
    }
    catch (...)
    {
        document.reset();
        return juce::Result::fail ("There is not enough memory to read it.");
    }
}

juce::Result XmlFileReader::toValueTree (const juce::XmlElement& element, juce::ValueTree& tree)
{
    // Emptied first, so that a failure never leaves the caller with an earlier tree.
    tree = {};
    if (auto check = checkForValueTree (element, 1); check.failed())
        return check;

    try
    {
        tree = juce::ValueTree::fromXml (element);
    }
    catch (...)
    {
        tree = {};
        return juce::Result::fail ("There is not enough memory to read it.");
    }

    return tree.isValid() ? juce::Result::ok() : juce::Result::fail ("It holds no usable tree.");
}

juce::Result XmlFileReader::readValueTree (const juce::File& file, juce::ValueTree& tree, const Limits& limits)
{
    tree = {};
    std::unique_ptr<juce::XmlElement> document;
    if (auto result = readFile (file, document, limits); result.failed())
        return result;

    // After a successful read the document is not null, since parse fails when there is no root
    // element.
    return toValueTree (*document, tree);
}

juce::Result XmlFileReader::checkPropertiesFile (const juce::File& file, const Limits& limits)
{
    std::unique_ptr<juce::XmlElement> document;
    if (auto result = readFile (file, document, limits); result.failed())
        return result;

    // Only the root's name is checked, against the one JUCE's PropertiesFile writes; the entries
    // inside are not looked at.
    if (! document->hasTagName ("PROPERTIES"))
        return juce::Result::fail ("It is not a settings file (its root element is \"" + document->getTagName()
                                   + "\").");
    return juce::Result::ok();
}

// Accepts the whole text or nothing, apart from white space around it, and leaves result unchanged
// on failure. "-1.5e3" gives -1500, and ".5" and "5." are numbers too, while "1 2", "0x10" and
// "nan" are refused.
bool XmlFileReader::parseNumber (const juce::String& text, double& result)
{
    const auto trimmed = text.trim();
    auto p = trimmed.getCharPointer();
    const auto digits = [&p]
    {
        int n = 0;
        while (juce::CharacterFunctions::isDigit (*p))
            ++p, ++n;
        return n;
    };

    if (*p == '+' || *p == '-')
        ++p;
    // Digits on both sides of the point are counted together, so either side may be empty but not
    // both: "." alone fails.
    int numDigits = digits();
    if (*p == '.')
    {
        ++p;
        numDigits += digits();
    }
    if (numDigits == 0)
        return false;

    if (*p == 'e' || *p == 'E')
    {
        ++p;
        if (*p == '+' || *p == '-')
            ++p;
        // An exponent needs digits of its own, so "1e" and "1e+" fail.
        if (digits() == 0)
            return false;
    }

    if (! p.isEmpty())
        return false;

    // getDoubleValue would also take a number followed by other characters, so it is called only
    // once the form has been checked.
    const auto value = trimmed.getDoubleValue();
    if (! std::isfinite (value))
        return false;

    result = value;
    return true;
}

bool XmlFileReader::parseInt (const juce::String& text, int& result)
{
    double value = 0.0;
    // Whole values in any form pass: "3.0" gives 3 and "1e3" gives 1000, while "2.5" and
    // "3000000000" are refused. The range is tested before the cast, because converting a double
    // outside the range of int is undefined.
    if (! parseNumber (text, value) || value != std::floor (value)
        || value < (double) std::numeric_limits<int>::min() || value > (double) std::numeric_limits<int>::max())
        return false;

    result = (int) value;
    return true;
}
