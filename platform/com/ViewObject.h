#pragma once
// How a container draws an object placed in it: the object draws its view
// into the container's surface (IViewObject), and tells the container's
// advise sink when that view changed, so the container draws it again. The
// sink may be told on any thread the object works on.

#include "platform/Types.h"
#include "platform/com/Result.h"
#include "platform/com/Unknown.h"

namespace com {

// The view of an object's content, the only aspect the suite's objects draw.
inline constexpr DWORD DVASPECT_CONTENT = 1;

struct IAdviseSink : IUnknown {
  static constexpr IID kIid = MakeGuid("{0000010F-0000-0000-C000-000000000046}");
  using Base = IUnknown;

  // The object's view of `aspect` changed.
  virtual void OnViewChange(DWORD aspect, LONG index) = 0;
};

struct IViewObject : IUnknown {
  static constexpr IID kIid = MakeGuid("{0000010D-0000-0000-C000-000000000046}");
  using Base = IUnknown;

  // Draws the view of `aspect` into `dc` within `bounds`. DV_E_DVASPECT for
  // an aspect the object does not draw, E_INVALIDARG without a surface or
  // bounds.
  virtual HRESULT Draw(DWORD aspect, HDC dc, const RECT* bounds) = 0;
  // The one sink told of changes to the views of `aspects` (none to stop).
  virtual HRESULT SetAdvise(DWORD aspects, DWORD flags, IAdviseSink* sink) = 0;
};

inline constexpr IID IID_IAdviseSink = IAdviseSink::kIid;
inline constexpr IID IID_IViewObject = IViewObject::kIid;
inline constexpr HRESULT DV_E_DVASPECT = MakeResult(0x8004006B);

}  // namespace com
