#include "ui/pages/WireView.h"
#include "library/DataModule.h"

WireView::WireView (DataModule* module)
    : dataModule (module), graphView (module, module != nullptr ? module->getRouter() : nullptr)
{
    setName ("WireView");
    addAndMakeVisible (graphView);
}

WireView::~WireView() = default;

void WireView::resized()
{
    graphView.setBounds (getLocalBounds());
}
