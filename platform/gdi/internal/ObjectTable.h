#pragma once
// The table of live drawing objects and surfaces (internal to platform/gdi).
// One table per process, guarded by one mutex: handles may be created on one
// thread and deleted on another.

#include <memory>

#include "platform/gdi/GdiObject.h"

namespace gdi {

class DeviceContext;

// The stock object of a GetStockObject index, or null.
HGDIOBJ StockObject(int index);

// Counts a selection of `object` into a surface (+1) or its release (-1).
// Returns false, changing nothing, when `delta` is +1 and `exclusive` is set
// and the object is already selected somewhere (a bitmap lives in one
// surface at a time; stock objects are exempt).
bool ChangeSelection(HGDIOBJ object, int delta, bool exclusive);

// DeleteObject's rule: a stock object "succeeds" untouched; a selected or
// unknown object is refused; any other is freed.
bool DeleteLiveObject(HGDIOBJ object);

HDC AddSurface(std::unique_ptr<DeviceContext> surface);
DeviceContext* LookupSurface(HDC handle);
// Removes and returns the surface so its destructor runs outside the lock.
std::unique_ptr<DeviceContext> TakeSurface(HDC handle);

}  // namespace gdi
