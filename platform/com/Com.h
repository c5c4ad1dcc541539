#pragma once
// Component objects for the suite: identifiers, result codes, interfaces
// with reference counts, automation values and strings, dispatch by id with
// member tables, events, class objects and server modules, creation through
// the registry, running objects, type information and memory streams.

#include "platform/com/Bstr.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/Dispatch.h"
#include "platform/com/DispatchCall.h"
#include "platform/com/DispatchTable.h"
#include "platform/com/Guid.h"
#include "platform/com/Object.h"
#include "platform/com/Result.h"
#include "platform/com/RunningObjects.h"
#include "platform/com/Runtime.h"
#include "platform/com/ServerModule.h"
#include "platform/com/Stream.h"
#include "platform/com/TypeDescription.h"
#include "platform/com/TypeInfo.h"
#include "platform/com/Unknown.h"
#include "platform/com/Variant.h"
