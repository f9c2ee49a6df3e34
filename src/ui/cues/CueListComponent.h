#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class CueEditorArea;
class CueList;
class CueListManager;
class CueListStatusBar;
class CueListUi;
class CuelistToolbar;
class DataModule;

/** The whole view of one cue list: the cue tool bar across the top, the
    cue tree, a divider dragged up and down, the editor of the selected cue
    and the status bar along the bottom.  It is the content of every cue
    list window and the centre of the live cue list page, and the drag
    container in which the drags of its tool items and rows run.

    The view owns no model data: it holds its list weakly and follows the
    list's change messages.  The list's ShowMode picks the layout: edit mode
    shows everything; show mode hides the tool bar, the editor and the
    divider and gives the tree the whole height above the status bar.  As
    the mode lives in the list, every view of a list switches together.
    Inside a cue list window the view also keeps the window's title at the
    list's name.  Message thread only. */
class CueListComponent : public juce::Component,
                         public juce::DragAndDropContainer,
                         public juce::ChangeListener
{
public:
    CueListComponent (CueListManager& cueListManager, DataModule& dataModule);
    ~CueListComponent() override;

    /** Binds the view to the list (an empty reference: to none), and applies
        the list's name and mode at once. */
    void setCueList (juce::WeakReference<CueList> list);
    /** The bound list, or null (none bound, or deleted since). */
    CueList* getCueList() const;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The bound list changed: the window title follows its name, the
        layout its mode. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    bool isShowingShowMode() const noexcept { return appliedShowMode; }

    CuelistToolbar& getToolbar() const noexcept { return *toolBar; }
    CueEditorArea& getEditorArea() const noexcept { return *editorArea; }
    CueListUi& getTree() const noexcept { return *tree; }
    CueListStatusBar& getStatusBar() const noexcept { return *statusBar; }
    juce::StretchableLayoutResizerBar& getDivider() const noexcept { return *divider; }

    static constexpr int toolBarHeight = 30;
    static constexpr int statusBarHeight = 30;
    static constexpr int dividerSize = 6;

private:
    juce::WeakReference<CueList> cueList;
    std::unique_ptr<CuelistToolbar> toolBar;
    std::unique_ptr<CueEditorArea> editorArea;
    std::unique_ptr<CueListUi> tree;
    std::unique_ptr<CueListStatusBar> statusBar;
    juce::StretchableLayoutManager layout;
    std::unique_ptr<juce::StretchableLayoutResizerBar> divider;
    bool appliedShowMode = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CueListComponent)
};
