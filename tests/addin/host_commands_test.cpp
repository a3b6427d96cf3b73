#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "addin/action_table.h"
#include "common/text.h"
#include "dochost/document_host.h"

namespace {

constexpr char kRegisterEntryId[] = "{3E4DC866-051C-4989-820E-DADC1E6264B9}";

std::vector<std::string> UiCalls(const dochost::DocumentHost& host) {
  std::vector<std::string> lines;
  for (const std::u16string& line : host.UiCalls()) lines.push_back(Utf16ToUtf8(line));
  return lines;
}

std::vector<std::string> RegistrationPrologue() {
  return {"root.2()", "root/2.9()", "root/2/9.15006(\"LumoraTranslatorV3_LM3Dom02\")", "root/2/9.15007()"};
}

// Every call of a first registration, in order, as the document host logs them.
std::vector<std::string> FullRegistration() {
  std::vector<std::string> calls = RegistrationPrologue();
  const std::string bars = "root/2/9";
  calls.push_back(bars + ".15000(\"Lumora\",0)");
  const char* toolbar[][2] = {{"Vela Translate", "{260D7A9E-794F-480E-BFD1-64C4FD36CDD2}"},
                              {"Translation Prompt", "{FE9D41D8-5A45-49C0-8B95-0CA4D1B4532E}"},
                              {"Lumora Settings", "{A8B33B7A-DC14-4A5F-9972-17C55EE6410A}"},
                              {"A+", "{7BE8DCA4-9FE3-460D-9E50-4F85F671AA4B}"},
                              {"A-", "{2C37E401-4B1D-4E12-8A45-6AE1C1A99CA1}"}};
  for (const auto& c : toolbar) {
    calls.push_back(bars + ".15004(\"" + c[0] + "\",\"" + c[1] + "\",0)");
    calls.push_back(bars + "/15000.15000(<object>,-1)");
  }
  const std::string bar = bars + "/15008", tab = bar + "/10010", group = tab + "/10010";
  const std::string controls = group + "/10020", panel = controls + "/10010";
  calls.push_back(bars + ".15008()");
  calls.push_back(bar + ".10010(-1,\"{EE1DAE22-7B0F-41ED-9CF7-D657A5BE0841}\",\"Lumora\")");
  calls.push_back(tab + ".10010(-1,\"{189D2B2A-60DC-4C09-B234-971141BB45ED}\",\"Lumora\")");
  calls.push_back(group + ".10020(0)");
  calls.push_back(controls + ".10010(-1,\"{6E999844-C8AD-4FC1-B993-A742276EC893}\",0,1,5)");
  const char* ribbon[][2] = {{"Vela Translate", "{81362152-E7F7-489E-B593-E4E3E11808FC}"},
                             {"Translation Prompt", "{1546F6CD-17F2-45A8-B95E-1142794470E7}"},
                             {"Lumora Settings", "{A6471B3C-2A66-4E93-8DC4-BB0A75A2DE31}"},
                             {"A+", "{49F68A3A-95B5-4F88-B30B-6D3E8CE04A4A}"},
                             {"A-", "{D7D78999-5228-43D4-B09B-876A72A28E0A}"}};
  for (const auto& c : ribbon) {
    calls.push_back(bar + ".10041(\"" + c[0] + "\",\"" + c[1] + "\",1,0)");
    calls.push_back(panel + ".10010(-1,<object>)");
  }
  return calls;
}

TEST(RegisterHostCommands, FirstCallPlacesFiveToolbarAndFiveCommandBarEntries) {
  dochost::DocumentHost host;
  DispatchPtr hwp = host.HwpObject();
  EXPECT_EQ(PerformUserAction(kRegisterEntryId, hwp.get()), 1);
  EXPECT_EQ(UiCalls(host), FullRegistration());
}

TEST(RegisterHostCommands, KnownRegistrationMakesNoToolbarOrCommandBarCall) {
  dochost::DocumentHost host;
  DispatchPtr hwp = host.HwpObject();
  ASSERT_EQ(PerformUserAction(kRegisterEntryId, hwp.get()), 1);
  const size_t first = host.UiCalls().size();
  EXPECT_EQ(PerformUserAction(kRegisterEntryId, hwp.get()), 1);
  std::vector<std::string> second = UiCalls(host);
  second.erase(second.begin(), second.begin() + static_cast<std::ptrdiff_t>(first));
  EXPECT_EQ(second, RegistrationPrologue());
}

}  // namespace
