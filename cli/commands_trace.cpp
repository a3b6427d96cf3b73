// lumora trace: switches the run trace of the formatted translate actions on or
// off and prints the last run's record, which on Windows a registry editor shows.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/cli_args.h"
#include "cli/commands.h"
#include "common/text.h"
#include "diag/debuglog.h"
#include "diag/registry_text.h"
#include "diag/run_trace.h"
#include "platform/registry.h"

namespace {

constexpr char kTraceHelp[] =
    "Usage: lumora trace on [--mode lm2|lm3] [--capture]\n"
    "       lumora trace off [--mode lm2|lm3]\n"
    "       lumora trace show [--mode lm2|lm3] [--unit LINE]\n"
    "\n"
    "The run trace records every stage of the last formatted translation (lm2:\n"
    "Translate2, lm3: Vela Translate; default lm2) and what happened to each line.\n"
    "'on' also switches on the debug log; --capture keeps whole texts, not only\n"
    "their first 512 characters. 'show' prints the run's values, or with --unit\n"
    "those of one line and its links.\n";

// The third field marks which options take a value: mode and unit do, capture does not.
constexpr OptionDef kTraceOptions[] = {{"mode", 0, true}, {"capture", 0, false}, {"unit", 0, true}};

// One registry value ready to print. Chunked texts are already joined and multi-line texts already
// indented.
struct TraceValue {
  std::u16string name;
  std::string shown;
};

bool IsChunkPart(const std::u16string& name) {
  // True for the pieces a long text is split into: the part after the last '.' is 'Len',
  // 'ChunkCount' or exactly three digits. 'Text.000', 'Text.Len' and 'Text.ChunkCount' qualify;
  // 'Text.12' and 'Text' do not.
  const size_t dot = name.rfind(u'.');
  if (dot == std::u16string::npos) return false;
  const std::u16string_view tail = std::u16string_view(name).substr(dot + 1);
  if (tail == u"Len" || tail == u"ChunkCount") return true;
  return tail.size() == 3 && std::all_of(tail.begin(), tail.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

// Continuation lines indented under the value, so a multi-line text stays readable.
std::string Indented(const std::u16string& text) {
  std::string out;
  for (const char c : Utf16ToUtf8(text)) {
    // Drops every '\r' and adds four spaces after each '\n'. So 'a\r\nb' prints 'a', then '    b'
    // under the 'name = ' line.
    if (c == '\r') continue;
    out += c;
    if (c == '\n') out += "    ";
  }
  return out;
}

std::vector<TraceValue> ReadValues(const std::u16string& key) {
  RegistryStore& reg = Registry();
  std::vector<TraceValue> values;
  // Each chunked text is listed once, under its base name, when its '.ChunkCount' value comes up,
  // and ReadChunkedText joins the pieces. Its other pieces are skipped. A value that cannot be
  // read is skipped too.
  for (const std::u16string& name : reg.ValueNames(key)) {
    if (IsChunkPart(name)) {
      if (name.ends_with(u".ChunkCount")) {
        // 11 is the length of '.ChunkCount', so 'Text.ChunkCount' gives the base 'Text'.
        const std::u16string base = name.substr(0, name.size() - 11);
        values.push_back({base, Indented(ReadChunkedText(key, base))});
      }
      continue;
    }
    const auto value = reg.GetValue(key, name);
    if (!value) continue;
    // A value prints as a number when RegValueDword reads it as one, else as text, else as
    // '(binary)'.
    if (const auto number = RegValueDword(*value))
      values.push_back({name, std::to_string(*number)});
    else
      values.push_back({name, Indented(RegValueText(*value).value_or(u"(binary)"))});
  }
  // Sorted by name with ASCII case folding, so the order does not depend on what order ValueNames
  // returns.
  std::sort(values.begin(), values.end(),
            [](const TraceValue& a, const TraceValue& b) { return AsciiLowerText(a.name) < AsciiLowerText(b.name); });
  return values;
}

void PrintValues(const std::u16string& key) {
  for (const TraceValue& v : ReadValues(key)) std::printf("%s = %s\n", Utf16ToUtf8(v.name).c_str(), v.shown.c_str());
}

int ShowUnit(const RunTrace& trace, int line) {
  // Prints the line's own values, then one bracketed section per subkey, one for each link. Only
  // one level of subkeys is read.
  const std::u16string key = JoinKey(trace.Root(), RunTrace::UnitKey(line));
  if (!Registry().KeyExists(key)) return RunError("the last run has no record of line " + std::to_string(line));
  PrintValues(key);
  for (const std::u16string& link : Registry().SubkeyNames(key)) {
    std::printf("\n[%s]\n", Utf16ToUtf8(link).c_str());
    PrintValues(JoinKey(key, link));
  }
  return kExitOk;
}

int Show(const RunTrace& trace, const ParsedArgs& parsed) {
  const std::u16string lastRun = JoinKey(trace.Root(), kRunTraceLastRun);
  // Without a last-run key, the error depends on EnableRegistryDebug under the mode's root. If it
  // is set, the trace is on but nothing has run since; if it is 0 or absent, the user is told to
  // switch the trace on.
  if (!Registry().KeyExists(lastRun)) {
    if (trace.ReadSwitch(u"", u"EnableRegistryDebug").value_or(0) != 0)
      return RunError("no formatted translation has run in this mode since the trace was switched on");
    return RunError("no run has been traced in this mode; switch the trace on with 'lumora trace on'");
  }
  if (parsed.Has("unit")) {
    const std::string text = parsed.Get("unit");
    char* end = nullptr;
    const long line = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || line <= 0 || line > 2147483647L)
      return UsageError("trace", "--unit takes a line number, not '" + text + "'");
    return ShowUnit(trace, static_cast<int>(line));
  }
  PrintValues(lastRun);
  // Without --unit, only the number of line records under Units is shown, not their contents.
  const auto units = Registry().SubkeyNames(JoinKey(lastRun, u"Units"));
  std::printf("\n%zu line record(s); show one with --unit LINE\n", units.size());
  return kExitOk;
}

int Switch(const RunTrace& trace, bool on, bool capture) {
  RegistryStore& reg = Registry();
  // Every SetValue is tried even after one fails, because ok is on the right of &&. CaptureContent
  // is stored as 0 whenever the trace is switched off. Switching on also sets EnableDebug under
  // kDebugSwitchKey, while switching off leaves it as it is.
  bool ok = reg.SetValue(trace.Root(), u"EnableRegistryDebug", RegDword(on ? 1 : 0));
  ok = reg.SetValue(trace.Root(), u"CaptureContent", RegDword(on && capture ? 1 : 0)) && ok;
  if (on) ok = reg.SetValue(kDebugSwitchKey, u"EnableDebug", RegDword(1)) && ok;
  if (!ok) return RunError("could not store the trace switches in the settings store");
  std::printf("Run trace %s%s.\n", on ? "on" : "off", on && capture ? " with whole texts" : "");
  return kExitOk;
}

}  // namespace

int RunTraceCommand(CommandArgs args) {
  const ParsedArgs parsed = ParseArgs(args, kTraceOptions);
  if (parsed.help) return PrintHelp(kTraceHelp);
  if (!parsed.error.empty()) return UsageError("trace", parsed.error);
  // Exactly one verb is taken, and the options may come before or after it.
  if (parsed.positional.size() != 1) return UsageError("trace", "expected one of on, off, show");
  const std::string mode = parsed.Has("mode") ? parsed.Get("mode") : "lm2";
  if (mode != "lm2" && mode != "lm3") return UsageError("trace", "--mode is lm2 or lm3, not '" + mode + "'");
  // lm2 selects RunTrace(0) and lm3 selects RunTrace(1); each verb then reads or writes only that
  // mode's keys.
  const RunTrace trace(mode == "lm3" ? 1 : 0);
  const std::string& verb = parsed.positional[0];
  if (verb == "show") return Show(trace, parsed);
  // --capture is read only by on and off, and --unit only by show; other combinations are accepted
  // and ignored.
  if (verb == "on" || verb == "off") return Switch(trace, verb == "on", parsed.Has("capture"));
  return UsageError("trace", "unknown subcommand '" + verb + "'");
}
