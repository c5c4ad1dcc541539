// Each operation of the wrappers is one late-bound call: seen from a
// recording dispatch interface, its dispatch id, invoke kind, argument types
// and values, and how its result and its failure come back.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "clientkit/COrvaneX.h"
#include "clientkit/CVarnexX.h"
#include "clientkit/Display.h"
#include "clientkit/tests/BindingFixture.h"
#include "platform/com/Com.h"
#include "platform/gdi/Picture.h"

namespace {

using namespace clientkit;

// What one Invoke received.
struct Received {
  com::DISPID id = 0;
  WORD flags = 0;
  std::vector<com::VARTYPE> types;       // in call order
  std::vector<std::string> texts;        // strings in call order; "<null>" for a null string
  std::vector<SHORT> shorts;             // 16-bit integers in call order
  std::vector<com::IDispatch*> objects;  // dispatch arguments in call order
};

// A dispatch interface that records every call and answers with `answer`,
// or fails with DISP_E_EXCEPTION and a description when `failWith` is set.
class Recorder final : public com::IDispatch {
 public:
  // Only IUnknown and IDispatch are answered, each success adding a reference; any other id nulls
  // the out pointer.
  HRESULT QueryInterface(com::REFIID iid, void** object) override {
    if (iid != com::IID_IUnknown && iid != com::IID_IDispatch) {
      *object = nullptr;
      return com::E_NOINTERFACE;
    }
    AddRef();
    *object = static_cast<com::IDispatch*>(this);
    return com::S_OK;
  }
  ULONG AddRef() override { return ++m_refs; }
  // Never deletes; the count starts at 1, so References() back at 1 shows every AddRef by a
  // wrapper was matched by a Release.
  ULONG Release() override { return --m_refs; }  // lives on the test's stack
  HRESULT GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return com::S_OK;
  }
  // Name lookup and type information are refused, so an operation that resolved its id through
  // them would fail; the cases expect fixed ids.
  HRESULT GetTypeInfo(UINT, com::LCID, com::ITypeInfo**) override { return com::E_NOTIMPL; }
  HRESULT GetIDsOfNames(com::REFIID, com::LPOLESTR*, UINT, com::LCID, com::DISPID*) override {
    return com::E_NOTIMPL;
  }
  HRESULT Invoke(com::DISPID id, com::REFIID, com::LCID, WORD flags, com::DISPPARAMS* params,
                 com::VARIANT* result, com::EXCEPINFO* info, UINT*) override {
    Received call{id, flags, {}, {}, {}, {}};
    // DISPPARAMS holds arguments last-first, so walking from cArgs-1 down to 0 records them in
    // call order. For example, Lock("a","b","c") arrives with rgvarg[2] holding "a".
    for (UINT i = params->cArgs; i-- > 0;) {
      const com::VARIANT& arg = params->rgvarg[i];
      call.types.push_back(arg.vt);
      if (arg.vt == com::VT_BSTR) {
        // Recording "<null>" separates a null string from an empty one. The null-caption Lock case
        // expects "", showing the wrapper sends an empty string.
        call.texts.push_back(arg.bstrVal == nullptr ? "<null>" : com::Utf8FromBstr(arg.bstrVal));
      } else if (arg.vt == com::VT_I2) {
        call.shorts.push_back(arg.iVal);
      } else if (arg.vt == com::VT_DISPATCH) {
        call.objects.push_back(arg.pdispVal);
      }
    }
    // Recorded before the failure branch, so failing calls are counted too, as the three expected
    // after the failed sends show.
    calls.push_back(call);
    if (failWith) {
      // The wrapper's error report is built from this scode and description, giving "0x8000FFFF"
      // and "the control says no" when failWith is E_UNEXPECTED.
      info->scode = *failWith;
      info->bstrDescription = com::BstrFromUtf8("the control says no");
      return com::DISP_E_EXCEPTION;
    }
    // The result is written only when the caller supplied a VARIANT and an answer is set;
    // otherwise it stays as the caller left it.
    if (result != nullptr && answer) answer(result);
    return com::S_OK;
  }

  std::vector<Received> calls;
  std::function<void(com::VARIANT*)> answer;
  std::optional<HRESULT> failWith;
  ULONG References() const { return m_refs; }

 private:
  std::atomic<ULONG> m_refs{1};
};

// Writes a VARIANT_BOOL; the tests accept any non-FALSE value for true, since VARIANT_TRUE is -1.
void AnswerBool(com::VARIANT* result, com::VARIANT_BOOL value) {
  result->vt = com::VT_BOOL;
  result->boolVal = value;
}

TEST(WrapperCall, EachOperationIsOneMethodCallWithItsIdAndArgumentTypes) {
  Recorder recorder;
  CVarnexX varnex;
  varnex.AttachDispatch(&recorder);
  COrvaneX orvane;
  orvane.AttachDispatch(&recorder);
  // MakeBitmapPicture on a null bitmap yields an empty pointer, so no picture object is created.
  com::Ptr<com::IDispatch> picture = MakeBitmapPicture(nullptr);
  ASSERT_FALSE(picture) << "a null bitmap makes no picture";

  using S = std::vector<std::string>;
  using T = std::vector<com::VARTYPE>;
  struct Case {
    const char* name;
    std::function<void()> call;
    com::DISPID id;
    T types;
    S texts;
  };
  // Each case runs one wrapper operation and names the dispatch id, argument types and strings it
  // must produce.
  const Case cases[] = {
      {"Lock", [&] { varnex.Lock("Winamp v1.x", "", "winamp.exe"); }, 2,
       T{com::VT_BSTR, com::VT_BSTR, com::VT_BSTR}, S{"Winamp v1.x", "", "winamp.exe"}},
      {"Lock with a null caption", [&] { varnex.Lock("#32770", nullptr, "Halvent.exe"); }, 2,
       T{com::VT_BSTR, com::VT_BSTR, com::VT_BSTR}, S{"#32770", "", "Halvent.exe"}},
      {"Unlock", [&] { varnex.Unlock(); }, 3, T{}, S{}},
      {"SetDefaultApp", [&] { varnex.SetDefaultApp("/opt/varnex/Halvent"); }, 4, T{com::VT_BSTR},
       S{"/opt/varnex/Halvent"}},
      {"StartDefaultApp", [&] { varnex.StartDefaultApp("DVBViewer.exe"); }, 5, T{com::VT_BSTR},
       S{"DVBViewer.exe"}},
      {"GetFunctionFromKey", [&] { varnex.GetFunctionFromKey(255); }, 6, T{com::VT_I2}, S{}},
      {"SwitchOff", [&] { orvane.SwitchOff(); }, 22, T{}, S{}},
      {"SetBitmap", [&] { orvane.SetBitmap(&recorder); }, 18, T{com::VT_DISPATCH}, S{}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared per case, so each operation must make exactly one Invoke.
    recorder.calls.clear();
    c.call();
    ASSERT_EQ(recorder.calls.size(), 1u);
    const Received& call = recorder.calls[0];
    EXPECT_EQ(call.id, c.id);
    EXPECT_EQ(call.flags, com::DISPATCH_METHOD);
    EXPECT_EQ(call.types, c.types);
    EXPECT_EQ(call.texts, c.texts) << "an empty string travels as an empty string, not a null";
  }
  // After the loop only SetBitmap's call remains, so its single dispatch argument must be the
  // recorder passed in.
  EXPECT_EQ(recorder.calls[0].objects, std::vector<com::IDispatch*>{&recorder});
  // A negative key code travels as VT_I2 without being changed or rejected.
  varnex.GetFunctionFromKey(-1);
  EXPECT_EQ(recorder.calls.back().shorts, std::vector<SHORT>{-1}) << "passed on unchanged";
  EXPECT_EQ(recorder.References(), 1u) << "no reference kept after a call";
}

TEST(WrapperCall, ResultsComeBackAsTruthValuesAndNarrowStrings) {
  Recorder recorder;
  CVarnexX varnex;
  varnex.AttachDispatch(&recorder);

  // Both Lock and StartDefaultApp turn the VARIANT_BOOL answer into a truth value.
  recorder.answer = [](com::VARIANT* r) { AnswerBool(r, com::VARIANT_TRUE); };
  EXPECT_NE(varnex.Lock("a", "b", "c"), FALSE);
  EXPECT_NE(varnex.StartDefaultApp("x"), FALSE);
  recorder.answer = [](com::VARIANT* r) { AnswerBool(r, com::VARIANT_FALSE); };
  EXPECT_EQ(varnex.Lock("a", "b", "c"), FALSE);
  EXPECT_EQ(varnex.StartDefaultApp("x"), FALSE);

  // The control's string is freed by the wrapper (the leak checker of the
  // sanitizer build watches that); a null one reads as empty.
  recorder.answer = [](com::VARIANT* r) {
    r->vt = com::VT_BSTR;
    r->bstrVal = com::BstrFromUtf8("Play");
  };
  EXPECT_EQ(varnex.GetFunctionFromKey(117), "Play");
  recorder.answer = [](com::VARIANT* r) {
    r->vt = com::VT_BSTR;
    r->bstrVal = nullptr;
  };
  // A VT_BSTR with a null pointer reads as the empty string.
  EXPECT_EQ(varnex.GetFunctionFromKey(117), "");
}

TEST(WrapperCall, FailuresAreReportedAndTheEmptyValueReturnedButSetBitmapIsLeftToItsGuard) {
  Recorder recorder;
  // From here every Invoke fails with DISP_E_EXCEPTION carrying E_UNEXPECTED in the exception
  // info.
  recorder.failWith = com::E_UNEXPECTED;
  CVarnexX varnex;
  varnex.AttachDispatch(&recorder);
  COrvaneX orvane;
  orvane.AttachDispatch(&recorder);

  // Each failing operation writes one line "varnex: <operation> failed (0x8000FFFF): the control
  // says no", SwitchOff included.
  testing::internal::CaptureStderr();
  EXPECT_EQ(varnex.Lock("a", "b", "c"), FALSE);
  EXPECT_EQ(varnex.GetFunctionFromKey(3), "");
  varnex.Unlock();
  orvane.SwitchOff();
  const std::string reported = testing::internal::GetCapturedStderr();
  for (const char* operation : {"Lock", "GetFunctionFromKey", "Unlock", "SwitchOff"}) {
    EXPECT_NE(reported.find(std::string("varnex: ") + operation +
                            " failed (0x8000FFFF): the control says no\n"),
              std::string::npos)
        << reported;
  }

  testing::internal::CaptureStderr();
  // SetBitmap hands back the control's scode rather than DISP_E_EXCEPTION, and reports nothing
  // itself.
  EXPECT_EQ(orvane.SetBitmap(&recorder), com::E_UNEXPECTED);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// Both sends of the power frames are guarded together: when the first fails
// the second is not made.
TEST(WrapperCall, SecondSendIsSkippedWhenTheFirstFails) {
  Recorder recorder;
  COrvaneX orvane;
  orvane.AttachDispatch(&recorder);
  {
    CanvasSurface canvas(131);
    // The double send makes two SetBitmap calls carrying the same picture object.
    EXPECT_TRUE(SendCanvasToDisplayTwice(orvane, canvas));
    ASSERT_EQ(recorder.calls.size(), 2u);
    EXPECT_EQ(recorder.calls[0].objects, recorder.calls[1].objects) << "one picture, twice";
  }
  recorder.calls.clear();
  recorder.failWith = com::E_UNEXPECTED;
  testing::internal::CaptureStderr();
  {
    CanvasSurface canvas(131);
    // The double send stops after its first failed call. The single send and the blank picture add
    // one call each, giving the three counted below.
    EXPECT_FALSE(SendCanvasToDisplayTwice(orvane, canvas));
    SendCanvasToDisplay(orvane, canvas);  // swallowed, and the client goes on
    SendBlankPicture(orvane);
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "nothing shown or logged";
  EXPECT_EQ(recorder.calls.size(), 3u);
}

// Controls created at run time whose class is not registered: the wrapper
// has no control and every call does nothing.
TEST(WrapperCall, WrapperWithoutControlDoesNothing) {
  // COM is initialised for run-time creation and balanced by CoUninitialize at the end.
  ASSERT_EQ(com::CoInitialize(nullptr), com::S_OK);
  clientkit_test::HostDialog dialog;
  ASSERT_TRUE(dialog.Create());
  CVarnexX varnex;
  COrvaneX orvane;
  // Whatever the failed creations write is captured and discarded, so only the calls below are
  // checked for silence.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(varnex.CreateAtRunTime(dialog.GetSafeHwnd()));
  EXPECT_FALSE(orvane.CreateAtRunTime(dialog.GetSafeHwnd()));
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(varnex.Hwnd(), nullptr);
  EXPECT_FALSE(varnex.Dispatch());

  testing::internal::CaptureStderr();
  EXPECT_EQ(varnex.Lock("#32770", "Halvent", "Halvent.exe"), FALSE);
  varnex.Unlock();
  varnex.SetDefaultApp("/opt/varnex/Halvent");
  EXPECT_EQ(varnex.StartDefaultApp("/opt/varnex/Halvent"), FALSE);
  EXPECT_EQ(varnex.GetFunctionFromKey(5), "");
  // Without a control, SetBitmap returns S_FALSE; it makes no call and does not fail.
  EXPECT_EQ(orvane.SetBitmap(nullptr), com::S_FALSE);
  orvane.SwitchOff();
  SendBlankPicture(orvane);
  {
    CanvasSurface canvas(131);
    SendCanvasToDisplay(orvane, canvas);
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // The empty host dialog has no child with this id, so attaching fails.
  EXPECT_FALSE(orvane.AttachDlgItem(dialog.GetSafeHwnd(), 1003)) << "no such child";
  com::CoUninitialize();
}

}  // namespace
