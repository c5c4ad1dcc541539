#pragma once
// CVarnexXApp: the module object of libvarnexx.so. It holds the module's
// type library, its two classes with their class objects (the control's and
// the property page's factories) and their registration, and the counts that
// decide whether the module may be unloaded.

#include "platform/com/Com.h"

namespace arbiter {

// VARNEXXLib 1.0.
const com::TypeLibDesc& VarnexXLibrary();

// The module-wide state of the library this code is linked into.
com::ServerModule& VarnexXModule();

}  // namespace arbiter
