#include "control/VrController.h"
#include "control/ControllerManager.h"

VrController::VrController (ControllerManager* controllerManager)
    : manager (controllerManager)
{
}

VrController::~VrController()
{
    masterReference.clear();
}

ControllerManager* VrController::getControllerManager() const
{
    return manager.get();
}
