// The document host through real IDispatch calls: the same script run against the
// host directly and through COM must give the same transcript.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/text.h"
#include "dochost/com_server_win32.h"
#include "dochost/doc_builder.h"
#include "dochost/document_host.h"
#include "host_calls.h"
#include "hwp/com_dispatch_win32.h"

using namespace dochost;
using namespace dochost_test;

namespace {

std::u16string Show(const CallResult& r) {
  const Variant& v = r.value;
  std::u16string s = Widen("hr=" + std::to_string(r.hr) + " vt=" + std::to_string(static_cast<int>(v.type)) + " ");
  if (v.type == VarType::Bstr) return s + v.text;
  if (v.type == VarType::Dispatch) return s + (v.object ? u"object" : u"null");
  return s + Widen(std::to_string(v.number));
}

CallResult ById(DispatchObject* obj, DispId id, InvokeKind kind, std::vector<Variant> args = {}) {
  CallResult r;
  r.hr = obj->Invoke(id, kind, args, &r.value);
  return r;
}

// Everything the module does with the host, written down step by step.
std::vector<std::u16string> Script(DispatchObject* hwp) {
  std::vector<std::u16string> t;
  for (const Piece& p : ScanPieces(hwp)) t.push_back(Widen(std::to_string(p.code)) + u":" + p.text);
  t.push_back(Show(Call(hwp, u"MovePos", {I4(26), Variant::Missing(), Variant::Missing()})));
  t.push_back(Show(Call(hwp, u"SetPos", {I4(0), I4(1), I4(2)})));
  Pos3 c = CaretOf(hwp);
  t.push_back(Widen(std::to_string(c.list) + "," + std::to_string(c.para) + "," + std::to_string(c.pos)));
  t.push_back(Show(Call(hwp, u"SelectText", {I4(0), I4(0), I4(1), I4(3)})));
  t.push_back(Show(Get(hwp, u"SelectionMode")));
  Variant out[6];
  std::vector<Variant> refs;
  for (auto& v : out) { v = I4(-1); refs.push_back(Variant::Ref(&v)); }
  t.push_back(Show(Call(hwp, u"GetSelectedPos", refs)));
  for (const auto& v : out) t.push_back(Widen(std::to_string(v.number)));
  t.push_back(Show(Call(hwp, u"GetTextFile", {Str(u"UNICODE"), Str(u"saveblock")})));
  t.push_back(Show(Call(hwp, u"GetTextFile", {Str(u"HWPML2X"), Str(u"saveblock")})));

  // Global insertion: sets and objects travel out and back in.
  DispatchPtr sets = Get(hwp, u"HParameterSet").value.object;
  DispatchPtr actions = Get(hwp, u"HAction").value.object;
  DispatchPtr insert = Get(sets.get(), u"HInsertText").value.object;
  DispatchPtr hset = Get(insert.get(), u"HSet").value.object;
  t.push_back(Show(Call(actions.get(), u"GetDefault", {Str(u"InsertText"), Variant::Object(hset)})));
  t.push_back(Show(Call(insert.get(), u"Text", {Str(u"[new]")}, InvokeKind::PropertyPut)));
  t.push_back(Show(Call(actions.get(), u"Execute", {Str(u"InsertText"), Variant::Object(hset)})));

  // Find by a fresh action.
  DispatchPtr find = Call(hwp, u"CreateAction", {Str(u"ForwardFind")}).value.object;
  DispatchPtr set = Call(find.get(), u"CreateSet").value.object;
  t.push_back(Show(Call(find.get(), u"GetDefault", {Variant::Object(set)})));
  t.push_back(Show(Call(set.get(), u"SetItem", {Str(u"FindString"), Str(u"cell")})));
  t.push_back(Show(Call(hwp, u"Run", {Str(u"MoveDocBegin")})));
  t.push_back(Show(Call(find.get(), u"Execute", {Variant::Object(set)})));
  c = CaretOf(hwp);
  t.push_back(Widen(std::to_string(c.list) + "," + std::to_string(c.para) + "," + std::to_string(c.pos)));
  t.push_back(Show(Call(hwp, u"IsActionAvailable", {Str(u"TableRightCell")})));

  // Position sets.
  DispatchPtr pos = Call(hwp, u"GetPosBySet").value.object;
  DispatchPtr clone = Call(pos.get(), u"Clone").value.object;
  t.push_back(Show(Call(hwp, u"MovePos", {I4(2)})));
  t.push_back(Show(Call(hwp, u"SetPosBySet", {Variant::Object(clone)})));
  c = CaretOf(hwp);
  t.push_back(Widen(std::to_string(c.list) + "," + std::to_string(c.para) + "," + std::to_string(c.pos)));

  // By DISPID: documents and command bars.
  DispatchPtr docs = ById(hwp, 20002, InvokeKind::PropertyGet).value.object;
  DispatchPtr doc = docs ? ById(docs.get(), 13, InvokeKind::PropertyGet).value.object : nullptr;
  if (doc) {
    t.push_back(Show(ById(doc.get(), 3, InvokeKind::PropertyGet)));
    t.push_back(Show(Get(doc.get(), u"Name")));
    t.push_back(Show(ById(doc.get(), 2, InvokeKind::PropertyGet)));
  }
  DispatchPtr root = ById(hwp, 20003, InvokeKind::PropertyGet).value.object;
  DispatchPtr frame = root ? ById(root.get(), 2, InvokeKind::PropertyGet).value.object : nullptr;
  DispatchPtr bars = frame ? ById(frame.get(), 9, InvokeKind::PropertyGet).value.object : nullptr;
  if (bars) {
    t.push_back(Show(ById(bars.get(), 15006, InvokeKind::Method, {Str(u"Key")})));
    t.push_back(Show(ById(bars.get(), 15007, InvokeKind::Method)));
    t.push_back(Show(ById(bars.get(), 15006, InvokeKind::Method, {Str(u"Key")})));
    t.push_back(Show(ById(bars.get(), 15007, InvokeKind::Method)));
  }
  t.push_back(Show(ById(hwp, 30007, InvokeKind::Method, {Variant::UI1(1), Variant::UI1(2), Variant::UI1(3)})));
  t.push_back(Show(Call(hwp, u"SetPos", {Str(u"bad"), I4(0), I4(0)})));
  t.push_back(Show(Call(hwp, u"NoSuchMember")));
  t.push_back(Show(Call(hwp, u"GetTextFile", {Str(u"HWPML2X"), Str(u"")})));
  return t;
}

class ComServer : public testing::Test {
 protected:
  void SetUp() override {
    for (DocumentHost* h : {&native, &viaCom}) {
      Document d = MakeDocument({u"Hello 한글", u"second line"});
      AppendTable(d, 0, 1, {{u"cell one", u"two"}});
      h->SetDocument(std::move(d));
      h->SetIdentity(u"C:\\docs\\report.hwp", u"report.hwp", u"");
    }
  }
  DocumentHost native, viaCom;
};

TEST_F(ComServer, SameAnswersAsNativeCalls) {
  DispatchPtr direct = native.HwpObject();
  IDispatch* exported = ExportAsComDispatch(viaCom.HwpObject().get());
  ASSERT_NE(exported, nullptr);
  DispatchPtr com = WrapComDispatch(exported, ComOwnership::kRetain);
  exported->Release();
  ASSERT_EQ(ExportedObject(UnwrapComDispatch(com.get())) != nullptr, true);

  std::vector<std::u16string> expected = Script(direct.get());
  std::vector<std::u16string> got = Script(com.get());
  // The script reached every object it needs: the find landed in the cell, the
  // document answered its name, the command bars saw the key once.
  auto has = [&](std::u16string_view line) {
    return std::find(expected.begin(), expected.end(), line) != expected.end();
  };
  EXPECT_TRUE(has(u"1,0,4"));
  EXPECT_TRUE(has(u"hr=0 vt=8 report.hwp"));
  EXPECT_TRUE(has(u"hr=0 vt=8 [new]lo 한글\r\nsec") || has(u"hr=0 vt=8 Hello 한글\r\nsec"));
  auto first = std::find(expected.begin(), expected.end(), u"hr=0 vt=11 -1");
  EXPECT_NE(first, expected.end());
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(Utf16ToUtf8(got[i]), Utf16ToUtf8(expected[i])) << "step " << i;
  EXPECT_EQ(viaCom.SaveXml(), native.SaveXml());
  EXPECT_GT(viaCom.Recorder().Count("GetText"), 0);
  EXPECT_EQ(viaCom.Recorder().Count("GetText"), native.Recorder().Count("GetText"));
}

TEST_F(ComServer, RawInvokeReversesArgumentsAndFillsByReference) {
  IDispatch* hwp = ExportAsComDispatch(viaCom.HwpObject().get());
  ASSERT_NE(hwp, nullptr);
  // SetPos(0, 1, 4): COM passes the last argument first.
  VARIANT setArgs[3];
  for (auto& v : setArgs) { VariantInit(&v); v.vt = VT_I4; }
  setArgs[0].lVal = 4; setArgs[1].lVal = 1; setArgs[2].lVal = 0;
  DISPPARAMS setParams{setArgs, nullptr, 3, 0};
  VARIANT result;
  VariantInit(&result);
  ASSERT_EQ(hwp->Invoke(10021, IID_NULL, 0x400, DISPATCH_METHOD, &setParams, &result, nullptr, nullptr), S_OK);
  EXPECT_EQ(result.vt, VT_BOOL);
  EXPECT_EQ(result.boolVal, VARIANT_TRUE);

  LONG list = -1, para = -1, pos = -1;
  VARIANT outs[3];
  for (auto& v : outs) { VariantInit(&v); v.vt = VT_BYREF | VT_I4; }
  outs[0].plVal = &pos; outs[1].plVal = &para; outs[2].plVal = &list;
  DISPPARAMS getParams{outs, nullptr, 3, 0};
  DISPID id = DISPID_UNKNOWN;
  LPOLESTR name = const_cast<LPOLESTR>(L"GetPos");
  ASSERT_EQ(hwp->GetIDsOfNames(IID_NULL, &name, 1, 0x400, &id), S_OK);
  EXPECT_EQ(id, 10020);
  ASSERT_EQ(hwp->Invoke(id, IID_NULL, 0x400, DISPATCH_METHOD, &getParams, nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(list, 0);
  EXPECT_EQ(para, 1);
  EXPECT_EQ(pos, 4);

  // EditMode as a property put carries the DISPID_PROPERTYPUT named argument.
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_I4;
  value.lVal = 0;
  DISPID named = DISPID_PROPERTYPUT;
  DISPPARAMS putParams{&value, &named, 1, 1};
  ASSERT_EQ(hwp->Invoke(3, IID_NULL, 0x400, DISPATCH_PROPERTYPUT, &putParams, nullptr, nullptr, nullptr), S_OK);
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  ASSERT_EQ(hwp->Invoke(3, IID_NULL, 0x400, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr), S_OK);
  EXPECT_EQ(result.vt, VT_I4);
  EXPECT_EQ(result.lVal, 0);
  EXPECT_EQ(hwp->Invoke(99999, IID_NULL, 0x400, DISPATCH_METHOD, &none, &result, nullptr, nullptr), DISP_E_MEMBERNOTFOUND);
  name = const_cast<LPOLESTR>(L"Nope");
  EXPECT_EQ(hwp->GetIDsOfNames(IID_NULL, &name, 1, 0x400, &id), DISP_E_UNKNOWNNAME);
  hwp->Release();
}

}  // namespace
