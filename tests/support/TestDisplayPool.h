#pragma once

/** The X display a test program draws on.  The test command starts a few
    virtual X servers and names them in VELARION_TEST_DISPLAYS (":3 :4 :7");
    each test program takes one of them that no other test program holds
    (a lock file per display, held until the program ends) and points
    DISPLAY at it.  So no two tests running side by side share a keyboard
    focus, a pointer or a screen, and a window test never waits for
    another's.  Without the variable DISPLAY is left as it is. */
class TestDisplayPool
{
public:
    /** Call first thing in main, before anything opens the display.  Waits
        while every display of the pool is taken. */
    static void takeOne();
};
