#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/text.h"
#include "dochost/document_host.h"
#include "fontscale/font_scaling_action.h"
#include "hwp/hwp_object.h"
#include "support/scripted_ui.h"

namespace {

using lumora_test::RecordedMessage;
using lumora_test::ScopedUi;

// A host that exports a fixed text and records the calls the command makes.
class FakeExportHost : public RefCountedDispatch {
 public:
  std::u16string exported;
  int32_t importResult = 1;
  bool hasPosSet = true;
  std::vector<DispId> calls;
  std::u16string imported;
  HwpPos restoredPos;

  HResult GetIdOfName(std::u16string_view, DispId* id) override { return *id = kDispIdUnknown, kDispEUnknownName; }
  HResult Invoke(DispId id, InvokeKind, std::span<Variant> args, Variant* result) override {
    calls.push_back(id);
    Variant ignored;
    if (!result) result = &ignored;
    switch (id) {
      case hwp_dispid::kGetPos:
        for (int i = 0; i < 3; ++i) args[i].ref->number = 7 + i;
        return kSOk;
      case hwp_dispid::kGetPosBySet:
        if (hasPosSet) *result = Variant::Object(DispatchPtr(MakeRef<FakeExportHost>().get()));
        return kSOk;
      case hwp_dispid::kGetTextFile: *result = Variant::Str(exported); return kSOk;
      case hwp_dispid::kSetTextFile:
        imported = args[0].text;
        *result = Variant::I4(importResult);
        return kSOk;
      case hwp_dispid::kSetPos:
        restoredPos = HwpPos{static_cast<int32_t>(args[0].number), static_cast<int32_t>(args[1].number),
                             static_cast<int32_t>(args[2].number)};
        [[fallthrough]];
      case hwp_dispid::kRun: case hwp_dispid::kSetPosBySet: *result = Variant::Bool(true); return kSOk;
      default: return kDispEMemberNotFound;
    }
  }
  int Count(DispId id) const { return static_cast<int>(std::count(calls.begin(), calls.end(), id)); }
};

std::u16string Doc(const char16_t* shapes) {
  return std::u16string(u"<HWPML><HEAD><CHARSHAPELIST>") + shapes + u"</CHARSHAPELIST></HEAD><BODY/></HWPML>";
}

struct Case {
  const char* name;
  std::u16string exported;
  int direction;
  int32_t importResult;
  std::u16string message;  // empty: none expected
  MessageIcon icon;
  bool imports;
  bool restores;
};

TEST(RunFontScaling, MessagesAndHostCallsForEveryOutcome) {
  const Case cases[] = {
      {"success", Doc(u"<CHARSHAPE Height=\"1000\"/>"), +1, 1, u"", MessageIcon::None, true, true},
      {"empty export", u"", +1, 1, u"Font Size Up failed.\r\n\r\nGetTextFile(HWPML2X) returned an empty document.",
       MessageIcon::Error, false, true},
      {"unparsable", u"<HWPML><HEAD>", -1, 1, u"Font Size Down failed.\r\n\r\nFailed to parse HWPML2X document.",
       MessageIcon::Error, false, true},
      {"no char shapes", Doc(u""), +1, 1,
       u"Font Size Up failed.\r\n\r\nNo char-shape definitions with font heights were found in the document.",
       MessageIcon::Error, false, true},
      {"all at the limit", Doc(u"<CHARSHAPE Height=\"400\"/><CHARSHAPE Height=\"300\"/><charPr height=\"0\"/>"), -1, 1,
       u"Font Size Down made no changes because all mapped font sizes are already at the limit for this direction.",
       MessageIcon::Information, false, false},
      {"import refused", Doc(u"<CHARSHAPE Height=\"1000\"/>"), -1, 0,
       u"Font Size Down failed.\r\n\r\nSetTextFile(HWPML2X) failed.", MessageIcon::Error, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedUi ui;
    auto host = MakeRef<FakeExportHost>();
    host->exported = c.exported;
    host->importResult = c.importResult;
    CHwpObject hwp(host.get());
    EXPECT_EQ(c.direction > 0 ? FontSizeUp(hwp) : FontSizeDown(hwp), 1);
    if (c.message.empty()) {
      EXPECT_TRUE(ui.ui().messages.empty());
    } else {
      ASSERT_EQ(ui.ui().messages.size(), 1u);
      EXPECT_EQ(ui.ui().messages[0].title, u"Lumora");
      EXPECT_EQ(ui.ui().messages[0].text, c.message);
      EXPECT_EQ(ui.ui().messages[0].icon, c.icon);
    }
    EXPECT_EQ(host->Count(hwp_dispid::kSetTextFile), c.imports ? 1 : 0);
    EXPECT_EQ(host->Count(hwp_dispid::kRun), c.restores ? 1 : 0);
    EXPECT_EQ(host->Count(hwp_dispid::kSetPosBySet), c.restores ? 1 : 0);
    EXPECT_EQ(host->Count(hwp_dispid::kSetPos), 0);
  }
}

TEST(RunFontScaling, ImportsTheScaledDocumentAndRestoresTheCaretByPosition) {
  ScopedUi ui;
  auto host = MakeRef<FakeExportHost>();
  host->exported = Doc(u"<CHARSHAPE Height=\"1050\"/><CHARSHAPE Height=\"1300\"/>");
  host->hasPosSet = false;
  CHwpObject hwp(host.get());
  FontSizeUp(hwp);
  EXPECT_NE(host->imported.find(u"Height=\"1100\""), std::u16string::npos) << Utf16ToUtf8(host->imported);
  EXPECT_NE(host->imported.find(u"Height=\"1400\""), std::u16string::npos) << Utf16ToUtf8(host->imported);
  EXPECT_EQ(host->restoredPos, (HwpPos{7, 8, 9}));
  EXPECT_EQ(host->Count(hwp_dispid::kSetPosBySet), 0);
}

TEST(RunFontScaling, NamesFallBackToGenericWording) {
  struct NameCase { std::u16string exported; std::u16string message; };
  const NameCase cases[] = {
      {u"", u"Global font scaling failed.\r\n\r\nGetTextFile(HWPML2X) returned an empty document."},
      {Doc(u"<CHARSHAPE Height=\"400000\"/>"),
       u"Font scaling made no changes because all mapped font sizes are already at the limit for this direction."},
  };
  for (const NameCase& c : cases) {
    ScopedUi ui;
    auto host = MakeRef<FakeExportHost>();
    host->exported = c.exported;
    CHwpObject hwp(host.get());
    RunFontScaling(hwp, +1, u"");
    ASSERT_EQ(ui.ui().messages.size(), 1u);
    EXPECT_EQ(ui.ui().messages[0].text, c.message);
  }
  ScopedUi ui;
  CHwpObject none;
  RunFontScaling(none, +1, u"");
  ASSERT_EQ(ui.ui().messages.size(), 1u);
  EXPECT_EQ(ui.ui().messages[0].text, u"No active document is available for font scaling.");
  EXPECT_EQ(ui.ui().messages[0].icon, MessageIcon::Information);
}

// The round trip through the document host: the host accepts the serialised
// document and every size moves one step.
TEST(RunFontScaling, DocumentHostRoundTrip) {
  const char kDocument[] =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><HWPML Version=\"2.91\"><HEAD><MAPPINGTABLE><CHARSHAPELIST Count=\"2\">"
      "<CHARSHAPE Height=\"1000\" Id=\"0\" TextColor=\"0\"/><CHARSHAPE Height=\"9600\" Id=\"1\" TextColor=\"0\"/>"
      "</CHARSHAPELIST></MAPPINGTABLE></HEAD><BODY><SECTION Id=\"0\"><P ParaShape=\"0\" Style=\"0\">"
      "<TEXT CharShape=\"0\"><CHAR>first</CHAR></TEXT></P><P ParaShape=\"0\" Style=\"0\">"
      "<TEXT CharShape=\"1\"><CHAR>second</CHAR></TEXT></P></SECTION></BODY></HWPML>";
  dochost::DocumentHost host;
  ASSERT_TRUE(host.LoadXml(kDocument));
  ScopedUi ui;
  DispatchPtr dispatch = host.HwpObject();
  CHwpObject hwp(dispatch.get());
  ASSERT_TRUE(hwp.SetPos(0, 1, 3));
  FontSizeUp(hwp);
  EXPECT_TRUE(ui.ui().messages.empty());
  const std::string saved = host.SaveXml();
  EXPECT_NE(saved.find("Height=\"1050\""), std::string::npos);
  EXPECT_NE(saved.find("Height=\"11500\""), std::string::npos);
  EXPECT_NE(saved.find("second"), std::string::npos);
  EXPECT_EQ(hwp.CurrentPos(), (HwpPos{0, 1, 3}));
}

}  // namespace
