#include <gtest/gtest.h>

#include "hwp/com_dispatch_win32.h"
#include "platform/win32_handles.h"
#include "support/recording_dispatch_win32.h"

namespace {

using lumora_test::RecordingDispatch;

TEST(VariantConversion, RoundTripsEveryCarriedType) {
  const struct {
    Variant value;
    VARTYPE com;
  } cases[] = {
      {Variant(), VT_EMPTY},
      {Variant::I2(-2), VT_I2},
      {Variant::I4(-70000), VT_I4},
      {Variant::UI1(200), VT_UI1},
      {[] { Variant v; v.type = VarType::UI2; v.number = 65535; return v; }(), VT_UI2},
      {Variant::UI4(4000000000u), VT_UI4},
      {[] { Variant v; v.type = VarType::Int; v.number = -5; return v; }(), VT_INT},
      {[] { Variant v; v.type = VarType::UInt; v.number = 7; return v; }(), VT_UINT},
      {Variant::Bool(true), VT_BOOL},
      {Variant::RawBool(1), VT_BOOL},  // a non-standard true keeps its raw value
      {Variant::Bool(false), VT_BOOL},
      {Variant::Str(u"한글 text"), VT_BSTR},
      {Variant::Str(std::u16string(u"a\0b", 3)), VT_BSTR},
      {Variant::Str(u""), VT_BSTR},
      {Variant::Missing(), VT_ERROR},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.value.type));
    UniqueVariant com;
    ASSERT_EQ(VariantToCom(c.value, com.Put()), S_OK);
    EXPECT_EQ(com.Ref().vt, c.com);
    const Variant back = VariantFromCom(com.Ref());
    EXPECT_EQ(back.type, c.value.type);
    EXPECT_EQ(back.number, c.value.number);
    EXPECT_EQ(back.text, c.value.text);
  }
  UniqueVariant missing;
  ASSERT_EQ(VariantToCom(Variant::Missing(), missing.Put()), S_OK);
  EXPECT_EQ(missing.Ref().scode, DISP_E_PARAMNOTFOUND);
  EXPECT_TRUE(VariantFromCom(missing.Ref()).IsMissing());
}

TEST(VariantConversion, ByReferenceValuesAreReadAndWrittenThrough) {
  LONG number = 5;
  BSTR text = SysAllocString(L"before");
  VARIANT inner;
  VariantInit(&inner);
  inner.vt = VT_I2;
  inner.iVal = 3;
  VARIANT refs[3];
  refs[0].vt = VT_BYREF | VT_I4;
  refs[0].plVal = &number;
  refs[1].vt = VT_BYREF | VT_BSTR;
  refs[1].pbstrVal = &text;
  refs[2].vt = VT_BYREF | VT_VARIANT;
  refs[2].pvarVal = &inner;
  EXPECT_EQ(VariantFromCom(refs[0]).number, 5);
  EXPECT_EQ(VariantFromCom(refs[1]).text, u"before");
  EXPECT_EQ(VariantFromCom(refs[2]).type, VarType::I2);

  EXPECT_EQ(StoreThroughByRef(Variant::I4(-9), refs[0]), S_OK);
  EXPECT_EQ(StoreThroughByRef(Variant::Str(u"after"), refs[1]), S_OK);
  EXPECT_EQ(StoreThroughByRef(Variant::Str(u"inside"), refs[2]), S_OK);
  EXPECT_EQ(StoreThroughByRef(Variant::Str(u"x"), refs[0]), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(number, -9);
  EXPECT_EQ(std::wstring(text), L"after");
  ASSERT_EQ(inner.vt, VT_BSTR);
  EXPECT_EQ(std::wstring(inner.bstrVal), L"inside");
  SysFreeString(text);
  VariantClear(&inner);

  UniqueVariant refused;
  Variant target = Variant::I4(1);
  EXPECT_EQ(VariantToCom(Variant::Ref(&target), refused.Put()), DISP_E_TYPEMISMATCH);
}

TEST(ComDispatchWrapper, OwnsOnlyWhenAskedTo) {
  RecordingDispatch host;
  {
    DispatchPtr borrowed = WrapComDispatch(&host, ComOwnership::kBorrow);
    EXPECT_EQ(host.refs, 1u);
    DispatchPtr retained = WrapComDispatch(&host, ComOwnership::kRetain);
    EXPECT_EQ(host.refs, 2u);
    EXPECT_EQ(UnwrapComDispatch(borrowed.get()), &host);
  }
  EXPECT_EQ(host.refs, 1u);
  EXPECT_FALSE(WrapComDispatch(nullptr, ComOwnership::kRetain));
}

TEST(ComDispatchWrapper, ResolvesNamesWithTheUserDefaultLocale) {
  RecordingDispatch host;
  DispatchPtr d = WrapComDispatch(&host, ComOwnership::kBorrow);
  DispId id = 0;
  EXPECT_EQ(d->GetIdOfName(u"Echo", &id), S_OK);
  EXPECT_EQ(id, RecordingDispatch::kEcho);
  EXPECT_EQ(d->GetIdOfName(u"Nope", &id), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(id, kDispIdUnknown);
  EXPECT_EQ(host.askedNames, (std::vector<std::wstring>{L"Echo", L"Nope"}));
  EXPECT_EQ(host.askedLocales, (std::vector<LCID>{0x400, 0x400}));
}

TEST(ComDispatchWrapper, PassesArgumentsInComOrder) {
  RecordingDispatch host;
  DispatchPtr d = WrapComDispatch(&host, ComOwnership::kBorrow);
  Variant args[] = {Variant::I4(1), Variant::Str(u"two"), Variant::Bool(true)};
  Variant result;
  ASSERT_EQ(d->Invoke(RecordingDispatch::kEcho, InvokeKind::Method, args, &result), S_OK);
  ASSERT_EQ(host.calls.size(), 1u);
  const auto& call = host.calls[0];
  EXPECT_EQ(call.flags, DISPATCH_METHOD);
  EXPECT_EQ(call.locale, 0x400u);
  EXPECT_EQ(call.types, (std::vector<VARTYPE>{VT_BOOL, VT_BSTR, VT_I4}));
  EXPECT_EQ(call.texts[1], L"two");
  EXPECT_TRUE(call.named.empty());
  EXPECT_EQ(result.type, VarType::I4);  // the leftmost argument came back
  EXPECT_EQ(result.number, 1);
}

TEST(ComDispatchWrapper, PropertyPutNamesItsValue) {
  RecordingDispatch host;
  DispatchPtr d = WrapComDispatch(&host, ComOwnership::kBorrow);
  Variant args[] = {Variant::Str(u"index"), Variant::I4(99)};
  ASSERT_EQ(d->Invoke(RecordingDispatch::kEcho, InvokeKind::PropertyPut, args, nullptr), S_OK);
  const auto& call = host.calls.at(0);
  EXPECT_EQ(call.flags, DISPATCH_PROPERTYPUT);
  EXPECT_EQ(call.named, std::vector<DISPID>{DISPID_PROPERTYPUT});
  EXPECT_EQ(call.types.at(0), VT_I4);  // the value is the named argument, first in COM order
  EXPECT_EQ(call.numbers.at(0), 99);
}

TEST(ComDispatchWrapper, WritesOutArgumentsBack) {
  RecordingDispatch host;
  DispatchPtr d = WrapComDispatch(&host, ComOwnership::kBorrow);
  Variant number = Variant::I4(0);
  Variant text = Variant::Str(u"in");
  Variant any;
  Variant args[] = {Variant::Ref(&number), Variant::Ref(&text), Variant::Ref(&any), Variant::I4(7)};
  ASSERT_EQ(d->Invoke(RecordingDispatch::kFillOut, InvokeKind::Method, args, nullptr), S_OK);
  EXPECT_EQ(host.calls.at(0).types,
            (std::vector<VARTYPE>{VT_I4, VT_BYREF | VT_VARIANT, VT_BYREF | VT_BSTR, VT_BYREF | VT_I4}));
  EXPECT_EQ(number.type, VarType::I4);
  EXPECT_EQ(number.number, 42);
  EXPECT_EQ(text.text, u"out");
  EXPECT_EQ(any.type, VarType::Bstr);
  EXPECT_EQ(any.text, u"vout");
}

TEST(ComDispatchWrapper, ObjectsCrossBothWaysWithBalancedReferences) {
  RecordingDispatch host;
  RecordingDispatch other;
  DispatchPtr d = WrapComDispatch(&host, ComOwnership::kBorrow);
  {
    Variant args[] = {Variant::Object(WrapComDispatch(&other, ComOwnership::kRetain))};
    ASSERT_EQ(d->Invoke(RecordingDispatch::kEcho, InvokeKind::Method, args, nullptr), S_OK);
    EXPECT_EQ(host.calls.at(0).objects.at(0), &other);  // the original pointer, not a new wrapper
  }
  EXPECT_EQ(other.refs, 1u);

  Variant child;
  ASSERT_EQ(d->Invoke(RecordingDispatch::kMakeChild, InvokeKind::Method, {}, &child), S_OK);
  ASSERT_EQ(child.type, VarType::Dispatch);
  RecordingDispatch* made = host.lastChild;
  EXPECT_EQ(UnwrapComDispatch(child.object.get()), made);
  EXPECT_EQ(made->refs, 1u);  // the result's reference moved into the wrapper
  child = Variant();
  EXPECT_EQ(made->refs, 0u);
  delete made;
}

TEST(ComDispatchWrapper, ReportsFailures) {
  RecordingDispatch host;
  DispatchPtr d = WrapComDispatch(&host, ComOwnership::kBorrow);
  Variant result = Variant::I4(5);
  EXPECT_EQ(d->Invoke(RecordingDispatch::kThrow, InvokeKind::Method, {}, &result), DISP_E_EXCEPTION);
  EXPECT_EQ(result.type, VarType::Empty);
  EXPECT_EQ(d->Invoke(77, InvokeKind::PropertyGet, {}, &result), DISP_E_MEMBERNOTFOUND);
}

}  // namespace
