#pragma once

/** What the program actions need of the plug-in windows: recalling a view
    set.  The plug-in window manager implements it. */
class ViewSetRecaller
{
public:
    virtual ~ViewSetRecaller() = default;

    /** Makes the view set at the 0-based index the active one; an index that
        names no view set is handled by the implementation. */
    virtual void recallViewSet (int index) = 0;
};
