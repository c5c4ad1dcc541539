/*
 * Hosts a COM object, created from a CLSID, inside a child window of a dialog. CreateControl makes
 * the object and the host window, attaches a HostState holding the object's dispatch and an
 * EventSink, connects that sink for the entries the dialog registered through SinkEvent, and
 * watches the object's view so the host paints it. Events reach EventSink::Invoke, which finds the
 * handler in the dialog's sink table by child id and dispid. Verbs asked for through VerbHere are
 * posted to the host and carried out by DoControlVerb on the host's queue. WM_NCDESTROY undoes the
 * advises, releases the object and balances the CoInitialize of CreateControl; the sink tables of
 * all dialogs share one mutex and last until ForgetSinks.
 */
#include "platform/user/ControlHost.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>
#include <vector>

#include "platform/Diagnostics.h"
#include "platform/com/Object.h"
#include "platform/com/OleObject.h"
#include "platform/com/ViewObject.h"
#include "platform/user/WindowSurface.h"
#include "platform/user/dialogs/Internal.h"

namespace user {
namespace detail {
namespace {

// A verb asked for from outside (VerbHere), carried out from the host's
// queue: wParam is the verb.
constexpr UINT kWmHostVerb = WM_USER + 1;

// One registration: handler runs for dispid fired by the control with id childId, and eventIid is
// the interface the sink is connected for.
struct SinkEntry {
  int childId;
  com::IID eventIid;
  com::DISPID dispid;
  EventHandler handler;
};

std::mutex& SinkMutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}

// The sink tables of all dialogs, by dialog window.
std::map<HWND, std::vector<SinkEntry>>& SinkTables() {
  static auto* tables = new std::map<HWND, std::vector<SinkEntry>>;
  return *tables;
}

// Returns a copy of the first match, so the handler runs after the lock is released; SinkEvent
// keeps at most one entry per child id and dispid.
EventHandler FindHandler(HWND dialog, int childId, com::DISPID dispid) {
  std::lock_guard lock(SinkMutex());
  auto it = SinkTables().find(dialog);
  if (it == SinkTables().end()) {
    return nullptr;
  }
  for (const auto& entry : it->second) {
    if (entry.childId == childId && entry.dispid == dispid) {
      return entry.handler;
    }
  }
  return nullptr;
}

// The sink a host connects to its object: it answers the event interfaces
// it was connected for and hands every event to the dialog's table.
class EventSink final : public com::IDispatch {
 public:
  // Starts with one reference, the one HostState holds.
  EventSink(HWND dialog, int childId) : m_dialog(dialog), m_childId(childId) {}

  void AddIid(const com::IID& iid) {
    std::lock_guard lock(m_mutex);
    m_iids.push_back(iid);
  }

  HRESULT QueryInterface(com::REFIID iid, void** object) override {
    if (object == nullptr) {
      return com::E_POINTER;
    }
    // Besides IUnknown and IDispatch the sink answers every interface Connect added, so a
    // connection point accepts it as that event interface.
    bool answers = iid == com::IID_IUnknown || iid == com::IID_IDispatch;
    {
      std::lock_guard lock(m_mutex);
      for (const auto& known : m_iids) {
        answers = answers || iid == known;
      }
    }
    if (!answers) {
      *object = nullptr;
      return com::E_NOINTERFACE;
    }
    AddRef();
    *object = static_cast<com::IDispatch*>(this);
    return com::S_OK;
  }
  ULONG AddRef() override { return ++m_refs; }
  ULONG Release() override {
    // The sink deletes itself when the last reference goes.
    const ULONG left = --m_refs;
    if (left == 0) {
      delete this;
    }
    return left;
  }
  HRESULT GetTypeInfoCount(UINT* count) override {
    if (count != nullptr) {
      *count = 0;
    }
    return com::S_OK;
  }
  HRESULT GetTypeInfo(UINT, com::LCID, com::ITypeInfo**) override { return com::E_NOTIMPL; }
  HRESULT GetIDsOfNames(com::REFIID, com::LPOLESTR*, UINT, com::LCID, com::DISPID*) override {
    return com::E_NOTIMPL;
  }
  HRESULT Invoke(com::DISPID id, com::REFIID, com::LCID, WORD, com::DISPPARAMS* params,
                 com::VARIANT*, com::EXCEPINFO*, UINT*) override {
    // An event nobody handles is dropped without complaint.
    if (auto handler = FindHandler(m_dialog, m_childId, id)) {
      handler(params);
    }
    return com::S_OK;
  }

 private:
  const HWND m_dialog;
  const int m_childId;
  // Atomic because the object may add and release references from its own threads.
  std::atomic<ULONG> m_refs{1};
  std::mutex m_mutex;
  std::vector<com::IID> m_iids;
};

// The host's advise sink: a change of the object's view paints the host
// again. The object may tell it on any of its threads; the host's window may
// be gone by then.
class ViewSink final : public com::Object<ViewSink, com::IAdviseSink> {
 public:
  explicit ViewSink(HWND host) : m_host(host) {}

  // If the host is gone, InvalidateRect finds no window and returns FALSE, so a late notice does
  // nothing.
  void OnViewChange(DWORD, LONG) override { InvalidateRect(m_host, nullptr, FALSE); }

 private:
  const HWND m_host;
};

// dispatch and sink each hold one reference, released at WM_NCDESTROY; connections keeps the
// cookies Unadvise needs.
struct HostState : WindowExtra {
  com::IDispatch* dispatch = nullptr;
  EventSink* sink = nullptr;
  com::IViewObject* view = nullptr;                     // when the object draws itself
  std::vector<std::pair<com::IID, DWORD>> connections;  // event interface, cookie
};

// Connects the host's sink for `iid`, once.
void Connect(HostState& state, const com::IID& iid) {
  // An interface already connected returns at once, so the repeated ConnectEntries calls from
  // SinkEvent never advise twice.
  for (const auto& [known, cookie] : state.connections) {
    if (known == iid) {
      return;
    }
  }
  com::IConnectionPointContainer* container = nullptr;
  if (state.dispatch->QueryInterface(com::IID_IConnectionPointContainer,
                                     reinterpret_cast<void**>(&container)) != com::S_OK) {
    return;
  }
  com::IConnectionPoint* point = nullptr;
  if (container->FindConnectionPoint(iid, &point) == com::S_OK) {
    // The interface is added before Advise, so the sink already answers for it if the point asks
    // during Advise; it stays added even if Advise fails.
    state.sink->AddIid(iid);
    DWORD cookie = 0;
    if (point->Advise(state.sink, &cookie) == com::S_OK) {
      state.connections.emplace_back(iid, cookie);
    }
    point->Release();
  }
  container->Release();
}

// Each cookie is unadvised through a fresh lookup of its point, and the list is cleared even when
// the container cannot be reached.
void Disconnect(HostState& state) {
  com::IConnectionPointContainer* container = nullptr;
  if (state.dispatch->QueryInterface(com::IID_IConnectionPointContainer,
                                     reinterpret_cast<void**>(&container)) == com::S_OK) {
    for (const auto& [iid, cookie] : state.connections) {
      com::IConnectionPoint* point = nullptr;
      if (container->FindConnectionPoint(iid, &point) == com::S_OK) {
        point->Unadvise(cookie);
        point->Release();
      }
    }
    container->Release();
  }
  state.connections.clear();
}

// Connects a host to the entries its dialog has for it.
void ConnectEntries(HWND host) {
  auto state = ExtraOf<HostState>(host);
  // The parent dialog and the host's id are the keys of the sink table.
  const HWND dialog = GetParent(host);
  const int id = GetDlgCtrlID(host);
  if (!state || dialog == nullptr) {
    return;
  }
  // The interfaces are copied out under the lock and connected after it is released, so no COM
  // call runs while SinkMutex is held.
  std::vector<com::IID> iids;
  {
    std::lock_guard lock(SinkMutex());
    auto it = SinkTables().find(dialog);
    if (it != SinkTables().end()) {
      for (const auto& entry : it->second) {
        if (entry.childId == id) {
          iids.push_back(entry.eventIid);
        }
      }
    }
  }
  for (const auto& iid : iids) {
    Connect(*state, iid);
  }
}

// Watches the object's view: the host is painted with it now and whenever
// it changes.
void WatchView(HWND host, HostState& state) {
  // An object without IViewObject leaves view null, and PaintHost then paints nothing over the
  // surface.
  if (state.dispatch->QueryInterface(com::IID_IViewObject, reinterpret_cast<void**>(&state.view)) !=
      com::S_OK) {
    state.view = nullptr;
    return;
  }
  state.view->SetAdvise(com::DVASPECT_CONTENT, 0, ViewSink::Create(host).Get());
  // Erase is asked for so that the first paint starts from a fresh background.
  InvalidateRect(host, nullptr, TRUE);
}

// The host shows its object's view over the dialog's face.
void PaintHost(HWND hwnd) {
  PAINTSTRUCT paint{};
  const HDC dc = BeginPaint(hwnd, &paint);
  // A host without a surface gets no DC; ValidateRect clears its paint flag anyway, so it is not
  // asked to paint again until the next InvalidateRect.
  if (dc == nullptr) {
    ValidateRect(hwnd, nullptr);
    return;
  }
  auto state = ExtraOf<HostState>(hwnd);
  RECT client{};
  GetClientRect(hwnd, &client);
  if (state && state->view != nullptr) {
    state->view->Draw(com::DVASPECT_CONTENT, dc, &client);
  }
  EndPaint(hwnd, &paint);
}

}  // namespace

LRESULT ControlHostWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == kWmHostVerb) {
    // The verb travels through a signed 64-bit value, so a negative verb such as -1 comes back as
    // -1.
    const auto verb = static_cast<LONG>(static_cast<std::int64_t>(wParam));
    const HRESULT hr = DoControlVerb(hwnd, verb);
    if (com::FAILED(hr)) {
      platform::Diagnose("the hosted control %d did not carry out verb %d (0x%08X)",
                         GetDlgCtrlID(hwnd), static_cast<int>(verb), static_cast<unsigned>(hr));
    }
    return 0;
  }
  if (msg == WM_PAINT) {
    PaintHost(hwnd);
    return 0;
  }
  // After the cleanup the message still goes on to DefWindowProcA.
  if (msg == WM_NCDESTROY) {
    if (auto state = ExtraOf<HostState>(hwnd)) {
      if (state->view != nullptr) {
        state->view->SetAdvise(com::DVASPECT_CONTENT, 0, nullptr);
        state->view->Release();
        state->view = nullptr;
      }
      if (state->dispatch != nullptr) {
        Disconnect(*state);
        state->dispatch->Release();
        state->dispatch = nullptr;
        // Balances the CoInitialize of CreateControl, and only runs when an object was attached.
        com::CoUninitialize();
      }
      if (state->sink != nullptr) {
        state->sink->Release();
        state->sink = nullptr;
      }
    }
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// kVerbStarted means only that the verb was posted; failures of the verb itself are reported later
// through Diagnose. No host or no object gives kVerbNoControl, an object without IOleObject
// kVerbNoVerbs.
LRESULT VerbHere(HWND dialog, int childId, LONG verb) {
  if (!IsWindow(dialog)) {
    return 0;
  }
  const HWND host = GetDlgItem(dialog, childId);
  auto state = host != nullptr ? ExtraOf<HostState>(host) : nullptr;
  if (!state || state->dispatch == nullptr) {
    return kVerbNoControl;
  }
  com::Ptr<com::IOleObject> object;
  if (state->dispatch->QueryInterface(com::IID_IOleObject, object.PutVoid()) != com::S_OK) {
    return kVerbNoVerbs;
  }
  PostMessageA(host, kWmHostVerb, static_cast<WPARAM>(static_cast<std::int64_t>(verb)), 0);
  return kVerbStarted;
}

void ForgetSinks(HWND dialog) {
  std::lock_guard lock(SinkMutex());
  SinkTables().erase(dialog);
}

HWND CreateHostedControl(const std::string& clsidText, LPCSTR windowName, DWORD style,
                         const RECT& rect, HWND parent, int id) {
  const auto clsid = com::ParseGuid(clsidText);
  // Text that does not parse as a GUID gives nullptr without creating anything.
  if (!clsid) {
    return nullptr;
  }
  return CreateControl(*clsid, windowName, style, rect, parent, id);
}

}  // namespace detail

HWND CreateControl(const com::CLSID& clsid, LPCSTR windowName, DWORD style, const RECT& rect,
                   HWND parent, int id) {
  if (parent == nullptr || !IsWindow(parent)) {
    return nullptr;
  }
  // Each control initialises COM once, balanced by CoUninitialize on each failure path below and
  // at WM_NCDESTROY.
  com::CoInitialize(nullptr);
  com::IDispatch* dispatch = nullptr;
  const HRESULT hr = com::CoCreateInstance(clsid, nullptr, com::CLSCTX_INPROC_SERVER,
                                           com::IID_IDispatch, reinterpret_cast<void**>(&dispatch));
  if (hr != com::S_OK || dispatch == nullptr) {
    platform::Diagnose("the control %s cannot be created (0x%08X)", com::FormatGuid(clsid).c_str(),
                       static_cast<unsigned>(hr));
    com::CoUninitialize();
    return nullptr;
  }
  // A control registered as invisible at run time (one that only offers
  // methods) gets a host that is neither shown nor painted.
  DWORD misc = 0;
  const bool invisible =
      com::OleRegGetMiscStatus(clsid, com::DVASPECT_CONTENT, &misc) == com::S_OK &&
      (misc & com::OLEMISC_INVISIBLEATRUNTIME) != 0;
  if (invisible) {
    style &= ~WS_VISIBLE;
  }
  // WS_CHILD is always added, and the id travels in the menu argument as for any child window.
  const HWND host =
      CreateWindowExA(0, "VarnexControlHost", windowName, style | WS_CHILD, rect.left, rect.top,
                      rect.right - rect.left, rect.bottom - rect.top, parent,
                      reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)), nullptr, nullptr);
  if (host == nullptr) {
    dispatch->Release();
    com::CoUninitialize();
    return nullptr;
  }
  auto state = std::make_shared<detail::HostState>();
  state->dispatch = dispatch;
  // The sink is keyed by the parent dialog and the control's id, matching what SinkEvent stores.
  state->sink = new detail::EventSink(parent, id);
  detail::SetExtra(host, state);
  // Entries registered before the control existed are connected here.
  detail::ConnectEntries(host);
  if (!invisible) {
    detail::WatchView(host, *state);
  }
  return host;
}

HRESULT DoControlVerb(HWND host, LONG verb) {
  com::IDispatch* dispatch = GetControlDispatch(host);
  if (dispatch == nullptr) {
    return com::E_INVALIDARG;
  }
  com::Ptr<com::IOleObject> object;
  if (dispatch->QueryInterface(com::IID_IOleObject, object.PutVoid()) != com::S_OK) {
    return com::OLEOBJ_E_NOVERBS;
  }
  // The host's rectangle in its parent's client area.
  const HWND parent = GetParent(host);
  RECT place{};
  GetWindowRect(host, &place);
  POINT origin{0, 0};
  if (parent != nullptr) {
    ClientToScreen(parent, &origin);
  }
  // Screen coordinates become parent-client ones: a host at screen (210, 120) under a parent whose
  // client origin is at (200, 100) gets (10, 20).
  place.left -= origin.x;
  place.right -= origin.x;
  place.top -= origin.y;
  place.bottom -= origin.y;
  return object->DoVerb(verb, nullptr, nullptr, 0, parent, &place);
}

com::IDispatch* GetControlDispatch(HWND host) {
  auto state = detail::ExtraOf<detail::HostState>(host);
  return state ? state->dispatch : nullptr;
}

bool SinkEvent(HWND dialog, int childId, const com::IID& eventIid, com::DISPID dispid,
               EventHandler handler) {
  // A later call for the same child id and dispid replaces the earlier handler, and the dialog's
  // table is made on first use. If the host already exists it connects now; otherwise
  // CreateControl connects it.
  if (!IsWindow(dialog) || !handler) {
    return false;
  }
  {
    std::lock_guard lock(detail::SinkMutex());
    auto& table = detail::SinkTables()[dialog];
    std::erase_if(table, [&](const detail::SinkEntry& e) {
      return e.childId == childId && e.dispid == dispid;
    });
    table.push_back(detail::SinkEntry{childId, eventIid, dispid, std::move(handler)});
  }
  if (HWND host = GetDlgItem(dialog, childId)) {
    detail::ConnectEntries(host);
  }
  return true;
}

}  // namespace user
