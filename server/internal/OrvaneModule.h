#pragma once
// The module object of liborvane.so: the type library Orvane, the class
// OrvaneX with its class object and registration, and the counts of live
// controls and factory locks that decide whether the module may be unloaded.
// The module's four exports answer through it.

#include "platform/com/Com.h"

namespace orvane {

// Orvane 1.0: IOrvaneX, IOrvaneXEvents, the class OrvaneX and the form's
// four enumerations.
const com::TypeLibDesc& OrvaneLibrary();

// The module-wide state of the library this code is linked into.
com::ServerModule& OrvaneModule();

}  // namespace orvane
