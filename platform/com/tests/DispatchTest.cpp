// Calls by dispatch id into the tally, whose members come from its table.

#include <gtest/gtest.h>

#include "platform/com/Com.h"
#include "platform/com/tests/tally/Tally.h"

namespace com {
namespace {

using tally::ITally;

class DispatchTest : public ::testing::Test {
 protected:
  // A fresh tally for each test, so totals and properties set in one test do not reach another.
  Ptr<ITally> m_tally = tally::MakeTally();

  // A raw Invoke with `args` in call order; rgvarg is filled last first.
  HRESULT RawInvoke(DISPID id, WORD kind, std::vector<VARIANT> args, VARIANT* result,
                    EXCEPINFO* info = nullptr, UINT* argErr = nullptr, DISPID* named = nullptr,
                    UINT namedCount = 0) {
    // Call order [a, b] goes out as [b, a]. The VARIANTs are copied as plain structs, so the
    // caller still owns any strings or objects in them.
    std::vector<VARIANT> reversed(args.rbegin(), args.rend());
    DISPPARAMS params{reversed.data(), named, static_cast<UINT>(reversed.size()), namedCount};
    return m_tally->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, kind, &params, result, info, argErr);
  }
};

TEST_F(DispatchTest, EachArgumentAndResultTypeTravels) {
  Variant result;
  ASSERT_EQ(
      InvokeById(m_tally.Get(), tally::kAdd, DISPATCH_METHOD, {Variant(LONG{40})}, result.Put()),
      S_OK);
  EXPECT_EQ(result.Type(), VT_I4);
  EXPECT_EQ(result.Get().lVal, 40);
  // A 16-bit argument is widened for a 32-bit parameter.
  ASSERT_EQ(
      InvokeById(m_tally.Get(), tally::kAdd, DISPATCH_METHOD, {Variant(SHORT{2})}, result.Put()),
      S_OK);
  // The total carries over between calls: 40 plus 2 gives 42.
  EXPECT_EQ(result.Get().lVal, 42);

  ASSERT_EQ(
      InvokeById(m_tally.Get(), tally::kScale, DISPATCH_METHOD, {Variant(SHORT{-3})}, result.Put()),
      S_OK);
  EXPECT_EQ(result.Type(), VT_I2);
  // The test expects the running total 42 times -3, which is -126, as a 16-bit result.
  EXPECT_EQ(result.Get().iVal, -126);

  ASSERT_EQ(InvokeById(m_tally.Get(), tally::kLabel, DISPATCH_PROPERTYPUT,
                       {Variant(std::string_view("Grüße"))}),
            S_OK);
  ASSERT_EQ(InvokeById(m_tally.Get(), tally::kLabel, DISPATCH_PROPERTYGET, {}, result.Put()), S_OK);
  EXPECT_EQ(result.Type(), VT_BSTR);
  // Non-ASCII text survives the trip through the label property as UTF-16 and back.
  EXPECT_EQ(Utf8FromBstr(result.Get().bstrVal), "Grüße");

  ASSERT_EQ(
      InvokeById(m_tally.Get(), tally::kEnabled, DISPATCH_PROPERTYPUT, {Variant(VARIANT_FALSE)}),
      S_OK);
  ASSERT_EQ(InvokeById(m_tally.Get(), tally::kEnabled, DISPATCH_PROPERTYGET, {}, result.Put()),
            S_OK);
  EXPECT_EQ(result.Type(), VT_BOOL);
  EXPECT_EQ(result.Get().boolVal, VARIANT_FALSE);
  // A number where a Boolean is expected counts as true when nonzero.
  ASSERT_EQ(InvokeById(m_tally.Get(), tally::kEnabled, DISPATCH_PROPERTYPUT, {Variant(LONG{5})}),
            S_OK);
  // A property get is also accepted when the caller sets the method flag alongside it.
  ASSERT_EQ(InvokeById(m_tally.Get(), tally::kEnabled, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {},
                       result.Put()),
            S_OK);
  EXPECT_EQ(result.Get().boolVal, VARIANT_TRUE);

  // An object goes in as IDispatch and comes back as the same object.
  Ptr<ITally> other = tally::MakeTally();
  ASSERT_EQ(InvokeById(m_tally.Get(), tally::kEcho, DISPATCH_METHOD,
                       {Variant(static_cast<IDispatch*>(other.Get()))}, result.Put()),
            S_OK);
  // The echo comes back as VT_UNKNOWN, so it is compared with the IUnknown identity from
  // QueryInterface rather than the IDispatch pointer passed in.
  ASSERT_EQ(result.Type(), VT_UNKNOWN);
  Ptr<IUnknown> identity;
  other->QueryInterface(IID_IUnknown, identity.PutVoid());
  EXPECT_EQ(result.Get().punkVal, identity.Get());
  ASSERT_EQ(InvokeById(m_tally.Get(), tally::kEcho, DISPATCH_METHOD,
                       {Variant(static_cast<IDispatch*>(nullptr))}, result.Put()),
            S_OK);
  // A null object echoes back as null, and the call still succeeds.
  EXPECT_EQ(result.Get().punkVal, nullptr);
}

TEST_F(DispatchTest, ByReferenceArgumentsAreWrittenBack) {
  SHORT value = 21;
  ASSERT_EQ(InvokeById(m_tally.Get(), tally::kTwice, DISPATCH_METHOD, {Variant(&value)}), S_OK);
  // The member doubles 21 through the reference, and the 42 lands in the caller's variable.
  EXPECT_EQ(value, 42);
  // A plain value for a by-reference parameter is accepted; nothing comes back.
  EXPECT_EQ(InvokeById(m_tally.Get(), tally::kTwice, DISPATCH_METHOD, {Variant(SHORT{3})}), S_OK);
  LONG wrongRef = 1;
  // Unlike plain values, which are widened, a by-reference argument of a different integer width
  // is refused.
  EXPECT_EQ(InvokeById(m_tally.Get(), tally::kTwice, DISPATCH_METHOD, {Variant(&wrongRef)}),
            DISP_E_TYPEMISMATCH);
}

TEST_F(DispatchTest, NullAndEmptyStringsStayApart) {
  VARIANT arg;
  VariantInit(&arg);
  arg.vt = VT_BSTR;
  arg.bstrVal = nullptr;
  Variant result;
  // A raw VARIANT carries a null BSTR, while Variant of an empty string_view gives an empty but
  // non-null one; the member tells them apart.
  ASSERT_EQ(RawInvoke(tally::kIsNull, DISPATCH_METHOD, {arg}, result.Put()), S_OK);
  EXPECT_EQ(result.Get().boolVal, VARIANT_TRUE);
  ASSERT_EQ(InvokeById(m_tally.Get(), tally::kIsNull, DISPATCH_METHOD,
                       {Variant(std::string_view(""))}, result.Put()),
            S_OK);
  EXPECT_EQ(result.Get().boolVal, VARIANT_FALSE);
}

TEST_F(DispatchTest, CallErrorsGiveTheirDispatchCodes) {
  VARIANT number;
  VariantInit(&number);
  number.vt = VT_I4;
  number.lVal = 1;
  VARIANT text;
  VariantInit(&text);
  text.vt = VT_BSTR;
  text.bstrVal = nullptr;
  VARIANT odd;
  VariantInit(&odd);
  odd.vt = 0x99;
  VARIANT big;
  VariantInit(&big);
  big.vt = VT_I4;
  big.lVal = 70000;
  DISPID someName = 0;
  DISPID putName = DISPID_PROPERTYPUT;

  const struct {
    const char* name;
    DISPID id;
    WORD kind;
    std::vector<VARIANT> args;
    DISPID* named;
    HRESULT hr;
    UINT argErr;
  } cases[] = {
      {"unknown dispatch id", 99, DISPATCH_METHOD, {}, nullptr, DISP_E_MEMBERNOTFOUND, 0},
      {"method called as property put",
       tally::kAdd,
       DISPATCH_PROPERTYPUT,
       {number},
       &putName,
       DISP_E_MEMBERNOTFOUND,
       0},
      {"too few arguments", tally::kAdd, DISPATCH_METHOD, {}, nullptr, DISP_E_BADPARAMCOUNT, 0},
      {"too many arguments",
       tally::kAdd,
       DISPATCH_METHOD,
       {number, number},
       nullptr,
       DISP_E_BADPARAMCOUNT,
       0},
      {"text for a number", tally::kAdd, DISPATCH_METHOD, {text}, nullptr, DISP_E_TYPEMISMATCH, 0},
      {"number for an object",
       tally::kEcho,
       DISPATCH_METHOD,
       {number},
       nullptr,
       DISP_E_TYPEMISMATCH,
       0},
      {"unknown type code", tally::kAdd, DISPATCH_METHOD, {odd}, nullptr, DISP_E_BADVARTYPE, 0},
      {"out of range for 16 bits",
       tally::kScale,
       DISPATCH_METHOD,
       {big},
       nullptr,
       DISP_E_OVERFLOW,
       0},
      {"named argument on a method",
       tally::kAdd,
       DISPATCH_METHOD,
       {number},
       &someName,
       DISP_E_NONAMEDARGS,
       0},
  };
  // argErr starts at 1234 so the check shows Invoke wrote it. It is checked only for the codes
  // tied to one argument, and each such case expects index 0.
  for (const auto& c : cases) {
    Variant result;
    UINT argErr = 1234;
    EXPECT_EQ(
        RawInvoke(c.id, c.kind, c.args, result.Put(), nullptr, &argErr, c.named, c.named ? 1 : 0),
        c.hr)
        << c.name;
    if (c.hr == DISP_E_TYPEMISMATCH || c.hr == DISP_E_BADVARTYPE || c.hr == DISP_E_OVERFLOW) {
      EXPECT_EQ(argErr, c.argErr) << c.name;
    }
    // Whatever the failure, the result is left VT_EMPTY.
    EXPECT_EQ(result.Type(), VT_EMPTY) << c.name;
  }

  DISPPARAMS none{nullptr, nullptr, 0, 0};
  const IID notNull = tally::kIidTally;
  // A riid other than IID_NULL is refused with DISP_E_UNKNOWNINTERFACE.
  EXPECT_EQ(m_tally->Invoke(tally::kTotal, notNull, 0, DISPATCH_PROPERTYGET, &none, nullptr,
                            nullptr, nullptr),
            DISP_E_UNKNOWNINTERFACE);
  DISPPARAMS missing{nullptr, nullptr, 1, 0};
  // A count of one with a null argument array is refused with E_INVALIDARG.
  EXPECT_EQ(m_tally->Invoke(tally::kAdd, IID_NULL, 0, DISPATCH_METHOD, &missing, nullptr, nullptr,
                            nullptr),
            E_INVALIDARG);
}

TEST_F(DispatchTest, AFailingMemberGivesItsCodeAndText) {
  const struct {
    const char* name;
    DISPID id;
    std::vector<Variant> args;
    HRESULT scode;
    std::string description;
  } cases[] = {
      {"failure with its own text",
       tally::kFailWith,
       {Variant(LONG{E_FAIL})},
       E_FAIL,
       "asked to fail with 0x80004005 (unspecified failure)"},
      {"exception inside the member", tally::kThrow, {}, E_UNEXPECTED, "the tally ran over"},
  };
  for (const auto& c : cases) {
    std::vector<VARIANT> args;
    // Shallow copies of each Variant's VARIANT; c.args keeps ownership, so nothing here is
    // cleared.
    for (const Variant& v : c.args) args.push_back(v.Get());
    EXCEPINFO info{};
    Variant result;
    // A failing member surfaces as DISP_E_EXCEPTION. Its own code, or E_UNEXPECTED for a thrown
    // exception, goes into info along with the text and the source name.
    EXPECT_EQ(RawInvoke(c.id, DISPATCH_METHOD, args, result.Put(), &info), DISP_E_EXCEPTION)
        << c.name;
    EXPECT_EQ(info.scode, c.scode) << c.name;
    EXPECT_EQ(Utf8FromBstr(info.bstrDescription), c.description) << c.name;
    EXPECT_EQ(Utf8FromBstr(info.bstrSource), "ITally") << c.name;
    // Frees the strings Invoke placed in info before the next case reuses it.
    ClearExcepInfo(&info);
  }
  // The caller's helper hands back the member's own code.
  ASSERT_EQ(m_tally->put_Total(1000), S_OK);
  std::string why;
  // With the total at 1000, scaling by 100 gives 100000, above 16-bit range. InvokeById passes
  // back the member's DISP_E_OVERFLOW rather than DISP_E_EXCEPTION, and puts its text into why.
  EXPECT_EQ(InvokeById(m_tally.Get(), tally::kScale, DISPATCH_METHOD, {Variant(SHORT{100})},
                       nullptr, &why),
            DISP_E_OVERFLOW);
  EXPECT_EQ(why, "the scaled total 100000 does not fit 16 bits");
}

TEST_F(DispatchTest, NamesMapToIdsWithoutRegardToCase) {
  DISPID id = 0;
  ASSERT_EQ(GetDispId(m_tally.Get(), "twice", &id), S_OK);
  EXPECT_EQ(id, tally::kTwice);
  EXPECT_EQ(GetDispId(m_tally.Get(), "Twist", &id), DISP_E_UNKNOWNNAME);
  // On an unknown name the id is set to DISPID_UNKNOWN rather than left as it was.
  EXPECT_EQ(id, DISPID_UNKNOWN);

  std::u16string member = u"ADD";
  std::u16string param = u"Amount";
  std::u16string wrong = u"sum";
  LPOLESTR names[] = {member.data(), param.data(), wrong.data()};
  DISPID ids[3] = {};
  // The first name is the member and the rest are its parameters. "Amount" resolves to 0, its
  // parameter position, and "sum" to DISPID_UNKNOWN. The known names are still filled although the
  // call fails.
  EXPECT_EQ(m_tally->GetIDsOfNames(IID_NULL, names, 3, 0, ids), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(ids[0], tally::kAdd);
  EXPECT_EQ(ids[1], 0);
  EXPECT_EQ(ids[2], DISPID_UNKNOWN);
}

TEST_F(DispatchTest, TypeInformationComesFromTheSameTable) {
  UINT count = 0;
  ASSERT_EQ(m_tally->GetTypeInfoCount(&count), S_OK);
  EXPECT_EQ(count, 1u);
  Ptr<ITypeInfo> info;
  // The count is 1, so only index 0 is valid.
  EXPECT_EQ(m_tally->GetTypeInfo(1, 0, info.Put()), DISP_E_BADINDEX);
  ASSERT_EQ(m_tally->GetTypeInfo(0, 0, info.Put()), S_OK);

  Bstr name;
  Bstr help;
  ASSERT_EQ(info->GetDocumentation(tally::kAdd, name.Put(), help.Put(), nullptr, nullptr), S_OK);
  EXPECT_EQ(name.Utf8(), "Add");
  EXPECT_EQ(help.Utf8(), "Adds to the total");
  // MEMBERID_NIL asks for the interface's own documentation rather than a member's.
  ASSERT_EQ(info->GetDocumentation(MEMBERID_NIL, name.Put(), nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(name.Utf8(), "ITally");

  const InterfaceDesc* desc = nullptr;
  ASSERT_EQ(info->GetInterfaceDesc(&desc), S_OK);
  const MemberDesc* enabled = desc->Find(tally::kEnabled, DISPATCH_PROPERTYGET);
  ASSERT_NE(enabled, nullptr);
  EXPECT_EQ(enabled->flags & kMemberHidden, kMemberHidden);
  EXPECT_EQ(enabled->result, VT_BOOL);
  const MemberDesc* twice = desc->Find(tally::kTwice, DISPATCH_METHOD);
  ASSERT_EQ(twice->params.size(), 1u);
  // The parameter type keeps VT_BYREF combined with the base type.
  EXPECT_EQ(twice->params[0].type, VT_BYREF | VT_I2);
  EXPECT_EQ(twice->result, VT_EMPTY);
  const MemberDesc* put = desc->Find(tally::kTotal, DISPATCH_PROPERTYPUT);
  ASSERT_EQ(put->params.size(), 1u);
  EXPECT_EQ(put->params[0].type, VT_I4);

  // The type information keeps its object alive.
  m_tally.Reset();
  // After the test drops its reference, the type information still answers, so it must hold the
  // object.
  EXPECT_EQ(info->GetDocumentation(tally::kTotal, name.Put(), nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(name.Utf8(), "Total");
}

TEST_F(DispatchTest, TheDualInterfaceAnswersThroughItsTableOfOperationsToo) {
  LONG total = 0;
  // Add returns the running total: 5, then 5 plus 6 gives 11.
  ASSERT_EQ(m_tally->Add(5, &total), S_OK);
  ASSERT_EQ(m_tally->Add(6, &total), S_OK);
  EXPECT_EQ(total, 11);

  Ptr<IUnknown> a;
  Ptr<IUnknown> b;
  ASSERT_EQ(m_tally->QueryInterface(IID_IUnknown, a.PutVoid()), S_OK);
  Ptr<IConnectionPointContainer> container = m_tally.As<IConnectionPointContainer>();
  ASSERT_TRUE(container);
  ASSERT_EQ(container->QueryInterface(IID_IUnknown, b.PutVoid()), S_OK);
  EXPECT_EQ(a.Get(), b.Get()) << "one identity whichever interface is asked";
  EXPECT_TRUE(m_tally.As<IDispatch>());
  EXPECT_FALSE(m_tally.As<IStream>());
  // Starts non-null so the check shows that a failed QueryInterface clears the out pointer.
  void* none = &none;
  EXPECT_EQ(m_tally->QueryInterface(tally::kIidTallyEvents, &none), E_NOINTERFACE);
  EXPECT_EQ(none, nullptr);
}

TEST(TypeLibrary, ValidationNamesTheFault) {
  // Validate returns empty text for a sound library and otherwise text naming the interface and
  // the fault.
  EXPECT_EQ(tally::Library().Validate(), "");
  const struct {
    const char* name;
    std::vector<MemberDesc> members;
    std::string fault;
  } cases[] = {
      {"one id twice",
       {Event(1, "One"), Event(1, "One")},
       "interface IClash: two members of one kind with dispatch id 1"},
      {"one id, two names",
       {Event(1, "One"), Event(1, "Two")},
       "interface IClash: dispatch id 1 named both 'One' and 'Two'"},
      {"unsupported parameter type",
       {Event(2, "Odd", {{"x", 0x99}})},
       "interface IClash: member 'Odd' has a parameter of unsupported type"},
  };
  for (const auto& c : cases) {
    // Every clashing interface reuses the tally's IID and dual kind; only the member list differs
    // between cases.
    InterfaceDesc clash{tally::kIidTally,     "IClash",       "",
                        InterfaceKind::kDual, kInterfaceDual, c.members};
    TypeLibDesc lib{tally::kLibid, "Clashing", 1, 0, "", {&clash}, {}, {}};
    EXPECT_EQ(lib.Validate(), c.fault) << c.name;
  }
}

}  // namespace
}  // namespace com
