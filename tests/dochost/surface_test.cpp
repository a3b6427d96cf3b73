// The rest of the automation surface: state properties, documents, command bars,
// enumeration values, the call recorder and the member-level quirks.
#include <gtest/gtest.h>

#include "dochost/doc_builder.h"
#include "dochost/document_host.h"
#include "host_calls.h"

using namespace dochost;
using namespace dochost_test;

namespace {

CallResult ById(DispatchObject* obj, DispId id, InvokeKind kind, std::vector<Variant> args = {}) {
  CallResult r;
  r.hr = obj->Invoke(id, kind, args, &r.value);
  return r;
}

TEST(Surface, StatePropertiesByIdAndName) {
  DocumentHost host;
  Document d = MakeDocument({u"a link here"});
  AppendLink(d.lists[0].paras[0], u"xy", "u;1;0;0;");
  AppendTable(d, 0, 0, {{u"c"}});
  host.SetDocument(std::move(d));
  DispatchPtr hwp = host.HwpObject();
  EXPECT_EQ(ById(hwp.get(), 3, InvokeKind::PropertyGet).value.number, 1);
  EXPECT_TRUE(ById(hwp.get(), 3, InvokeKind::PropertyPut, {I4(2)}).ok());
  EXPECT_EQ(Get(hwp.get(), u"EditMode").value.number, 2);
  EXPECT_EQ(ById(hwp.get(), 3, InvokeKind::PropertyPut, {Str(u"1")}).hr, kDispETypeMismatch);

  struct FieldCase {
    Pos3 at;
    int64_t state;
  };
  // A caret at the link's begin or end is outside it: typed text there would be.
  const FieldCase cases[] = {{{0, 0, 2}, 0}, {{0, 0, 11}, 0}, {{0, 0, 12}, 0x10}, {{0, 0, 13}, 0}, {{1, 0, 0}, 1}};
  for (const FieldCase& c : cases) {
    ASSERT_TRUE(IsTrue(Call(hwp.get(), u"SetPos", {I4(c.at.list), I4(c.at.para), I4(c.at.pos)})));
    EXPECT_EQ(ById(hwp.get(), 5, InvokeKind::PropertyGet).value.number, c.state) << c.at.list << "," << c.at.pos;
  }
}

TEST(Surface, DocumentIdentityAndEnumerations) {
  DocumentHost host;
  host.SetIdentity(u"/tmp/a/report.hwp", u"report.hwp", u"doc-7");
  DispatchPtr hwp = host.HwpObject();
  DispatchPtr docs = ById(hwp.get(), 20002, InvokeKind::PropertyGet).value.object;
  ASSERT_TRUE(docs);
  DispatchPtr doc = ById(docs.get(), 13, InvokeKind::PropertyGet).value.object;
  ASSERT_TRUE(doc);
  EXPECT_EQ(ById(doc.get(), 3, InvokeKind::PropertyGet).value.text, u"doc-7");
  EXPECT_EQ(ById(doc.get(), 2, InvokeKind::PropertyGet).value.text, u"/tmp/a/report.hwp");
  EXPECT_EQ(Get(doc.get(), u"Name").value.text, u"report.hwp");

  struct EnumCase {
    const char16_t* member;
    const char16_t* name;
    int64_t value;
    bool ok;
  };
  const EnumCase cases[] = {
      {u"UnderlineTypeValue", u"None", 0, true}, {u"UnderlineTypeValue", u"Bottom", 1, true},
      {u"LineTypeValue", u"Solid", 1, true},     {u"StrikeOutTypeValue", u"None", 0, true},
      {u"StrikeOutTypeValue", u"Solid", 1, true}, {u"StrikeOutTypeValue", u"Bogus", 0, false},
  };
  for (const EnumCase& c : cases) {
    CallResult r = Call(hwp.get(), c.member, {Str(c.name)});
    EXPECT_EQ(r.ok(), c.ok) << NarrowForTest(c.member) << " " << NarrowForTest(c.name);
    if (c.ok) {
      EXPECT_EQ(r.value.number, c.value);
    }
  }
  EXPECT_EQ(Call(hwp.get(), u"MakeRgbColor", {Variant::UI1(0x12), Variant::UI1(0x34), Variant::UI1(0x56)}).value.number,
            0x563412);
}

TEST(Surface, CommandBarsRecordRegistration) {
  DocumentHost host;
  DispatchPtr hwp = host.HwpObject();
  auto registerOnce = [&] {
    DispatchPtr root = ById(hwp.get(), 20003, InvokeKind::PropertyGet).value.object;
    DispatchPtr frame = ById(root.get(), 2, InvokeKind::PropertyGet).value.object;
    DispatchPtr bars = ById(frame.get(), 9, InvokeKind::PropertyGet).value.object;
    ById(bars.get(), 15006, InvokeKind::Method, {Str(u"LumoraTranslatorV3_LM3Dom02")});
    bool fresh = IsTrue(ById(bars.get(), 15007, InvokeKind::Method));
    if (fresh) {
      DispatchPtr toolbar = ById(bars.get(), 15000, InvokeKind::Method, {Str(u"Lumora"), I4(0)}).value.object;
      DispatchPtr command = ById(bars.get(), 15004, InvokeKind::Method, {Str(u"A+"), Str(u"{49F6}"), I4(0)}).value.object;
      ById(toolbar.get(), 15000, InvokeKind::Method, {Variant::Object(command), I4(-1)});
    }
    return fresh;
  };
  EXPECT_TRUE(registerOnce());
  EXPECT_FALSE(registerOnce()) << "the host already holds the key";
  const std::vector<std::u16string> expected = {
      u"root.2()",
      u"root/2.9()",
      u"root/2/9.15006(\"LumoraTranslatorV3_LM3Dom02\")",
      u"root/2/9.15007()",
      u"root/2/9.15000(\"Lumora\",0)",
      u"root/2/9.15004(\"A+\",\"{49F6}\",0)",
      u"root/2/9/15000.15000(<object>,-1)",
  };
  ASSERT_GE(host.UiCalls().size(), expected.size());
  EXPECT_EQ(std::vector<std::u16string>(host.UiCalls().begin(), host.UiCalls().begin() + expected.size()), expected);
}

TEST(Surface, RecorderCountsMemberCalls) {
  DocumentHost host;
  host.SetDocument(MakeDocument({u"a", u"b"}));
  DispatchPtr hwp = host.HwpObject();
  host.Recorder().Reset();
  std::vector<Piece> pieces = ScanPieces(hwp.get());
  Call(hwp.get(), u"SetPos", {I4(0), I4(0), I4(0)});
  Call(hwp.get(), u"SetPos", {I4(0), I4(1), I4(0)});
  EXPECT_EQ(host.Recorder().Count("InitScan"), 1);
  EXPECT_EQ(host.Recorder().Count("GetText"), static_cast<int64_t>(pieces.size()));
  EXPECT_EQ(host.Recorder().Count("EndScan"), 1);
  EXPECT_EQ(host.Recorder().Count("SetPos"), 2);
  EXPECT_EQ(host.Recorder().Total(), 4 + static_cast<int64_t>(pieces.size()));
}

TEST(Surface, MissingGetSelectedPosQuirk) {
  DocumentHost host;
  host.SetDocument(MakeDocument({u"abc"}));
  Quirks q;
  q.noGetSelectedPos = true;
  host.SetQuirks(q);
  DispatchPtr hwp = host.HwpObject();
  DispId id = 0;
  EXPECT_EQ(hwp->GetIdOfName(u"GetSelectedPos", &id), kDispEUnknownName);
  EXPECT_EQ(hwp->Invoke(30200, InvokeKind::Method, {}, nullptr), kDispEMemberNotFound);
  q.noGetSelectedPos = false;
  host.SetQuirks(q);
  EXPECT_EQ(hwp->GetIdOfName(u"GetSelectedPos", &id), kSOk);
}

TEST(Surface, CopyPutsTheSelectionOnTheClipboard) {
  DocumentHost host;
  host.SetDocument(MakeDocument({u"copy this"}));
  DispatchPtr hwp = host.HwpObject();
  EXPECT_FALSE(IsTrue(Call(hwp.get(), u"Run", {Str(u"Copy")})));
  Call(hwp.get(), u"SelectText", {I4(0), I4(5), I4(0), I4(9)});
  EXPECT_TRUE(IsTrue(Call(hwp.get(), u"Run", {Str(u"Copy")})));
  EXPECT_EQ(host.Clipboard(), u"this");
}

}  // namespace
