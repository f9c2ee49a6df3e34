// Velarion's entry point: JUCE's application start with the program's
// application object.
#include "ui/shell/Velarion2Application.h"

START_JUCE_APPLICATION (Velarion2Application)
