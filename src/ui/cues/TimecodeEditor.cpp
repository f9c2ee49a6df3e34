/*
 * Turns typed times into milliseconds, in one of two notations. Text without a colon is read as
 * seconds with a fraction; text with colons is split into fields that are weighted from the right
 * and summed. Parsing never fails: unreadable parts count as 0, sums and products stop at the
 * 64-bit limits, and the result is never below 0.
 */
#include "ui/cues/TimecodeEditor.h"
#include <cmath>
#include <limits>

namespace
{
constexpr juce::int64 maxMs = std::numeric_limits<juce::int64>::max();
constexpr juce::int64 minMs = std::numeric_limits<juce::int64>::min();

bool isAsciiDigit (juce::juce_wchar c)
{
    return c >= '0' && c <= '9';
}

juce::int64 saturatingAdd (juce::int64 a, juce::int64 b)
{
    juce::int64 sum = 0;
    // A sum can only overflow when both operands have the same sign, so the sign of b alone tells
    // which limit was passed.
    if (__builtin_add_overflow (a, b, &sum))
        return b > 0 ? maxMs : minMs;
    return sum;
}

juce::int64 saturatingMultiply (juce::int64 a, juce::int64 b)
{
    juce::int64 product = 0;
    // Operands of different sign overflow downwards, those of the same sign upwards.
    if (__builtin_mul_overflow (a, b, &product))
        return (a < 0) != (b < 0) ? minMs : maxMs;
    return product;
}

/** Leading blanks, an optional sign, then digits; anything else ends the
    number, no digits give 0. */
juce::int64 readField (juce::String::CharPointerType p)
{
    while (p.isWhitespace())
        ++p;

    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = (p.getAndAdvance() == '-');

    juce::int64 value = 0;
    // The value is built up as a non-negative number that stops at maxMs, so negating it
    // afterwards cannot overflow.
    while (isAsciiDigit (*p))
        value = saturatingAdd (saturatingMultiply (value, 10), (juce::int64) (p.getAndAdvance() - '0'));

    return negative ? -value : value;
}

/** Seconds with an optional fraction, read as far as it goes. */
double readSeconds (juce::String::CharPointerType p)
{
    while (p.isWhitespace())
        ++p;

    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = (p.getAndAdvance() == '-');

    juce::String number;
    // Copying only digits and one point keeps exponents away from the conversion: "1e3" is read as
    // 1.
    while (isAsciiDigit (*p))
        number << (juce::juce_wchar) p.getAndAdvance();

    if (*p == '.')
    {
        number << (juce::juce_wchar) p.getAndAdvance();
        while (isAsciiDigit (*p))
            number << (juce::juce_wchar) p.getAndAdvance();
    }

    // A lone "." or an empty text has no digit and gives 0.
    const auto value = number.containsAnyOf ("0123456789") ? number.getDoubleValue() : 0.0;
    return negative ? -value : value;
}
} // namespace

TimecodeEditor::TimecodeEditor (const juce::String& name) : juce::TextEditor (name)
{
    setComponentID (name);
    setMultiLine (false);
    setReturnKeyStartsNewLine (false);
    setReadOnly (false);
    setScrollbarsShown (true);
    setCaretVisible (true);
    setPopupMenuEnabled (true);
}

TimecodeEditor::~TimecodeEditor() = default;

juce::int64 TimecodeEditor::readMilliseconds (const juce::TextEditor& editor)
{
    return readMilliseconds (editor.getText());
}

juce::int64 TimecodeEditor::readMilliseconds (const juce::String& text)
{
    if (! text.containsChar (':'))
    {
        const auto ms = std::round (readSeconds (text.getCharPointer()) * 1000.0);
        if (! (ms > 0.0)) // also NaN
            return 0;
        // The conversion of maxMs to double rounds up to 2^63, which no longer fits, so equality
        // must saturate too; casting such a value to an integer would be undefined.
        return ms >= (double) maxMs ? maxMs : (juce::int64) ms;
    }

    // From the right the fields are hundredths, seconds, minutes and hours, in milliseconds each.
    static constexpr juce::int64 unitsFromTheRight[] = { 10, 1000, 60000, 3600000 };

    // Every colon ends a field, so "5:" has an empty field of hundredths.
    juce::StringArray fields;
    for (int start = 0;;)
    {
        const auto colon = text.indexOfChar (start, ':');
        fields.add (text.substring (start, colon < 0 ? text.length() : colon));
        if (colon < 0)
            break;
        start = colon + 1;
    }

    juce::int64 total = 0;
    // Counting from the right lets short entries omit the larger units; fields beyond the fourth
    // are ignored. "1:02:03:04" gives 40 + 3000 + 120000 + 3600000 = 3723040, and "5:" gives 0 +
    // 5000.
    for (int i = 0; i < 4 && i < fields.size(); ++i)
    {
        const auto& field = fields[fields.size() - 1 - i];
        total = saturatingAdd (total, saturatingMultiply (readField (field.getCharPointer()), unitsFromTheRight[i]));
    }

    // Each field carries its own sign, so the sum can be negative: "-1:50" is -1000 + 500 = -500
    // and becomes 0.
    return juce::jmax ((juce::int64) 0, total);
}
