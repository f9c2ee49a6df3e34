#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The one-line text field in which cue times are typed.  It is filled with
    formatCueTime of a time and read back with readMilliseconds; it does not
    restrict what is typed.

    Reading.  Text without ":" is a number of seconds with an optional
    fraction ("90", "1.5", leading blanks and a sign allowed, reading stops
    at the first character that does not belong to the number).  Text with
    ":" is cut into fields counted from the right: hundredths, seconds,
    minutes, hours; fields further left are ignored, each field is read as a
    decimal integer from its start (no digits: 0), so "1:30" is 1300 ms and
    "02:05:50" is 125500 ms.  Fields are read in 64 bits and every step
    saturates, and the result is never below 0: a time cannot be negative
    and huge fields do not wrap.  Message thread only. */
class TimecodeEditor : public juce::TextEditor
{
public:
    explicit TimecodeEditor (const juce::String& name = {});
    ~TimecodeEditor() override;

    /** The editor's text as milliseconds. */
    static juce::int64 readMilliseconds (const juce::TextEditor& editor);
    /** The text as milliseconds, read as above. */
    static juce::int64 readMilliseconds (const juce::String& text);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TimecodeEditor)
};
