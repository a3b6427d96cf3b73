#include "diag/debuglog.h"

#include <atomic>
#include <cstdarg>

#include "common/text.h"
#include "platform/env.h"
#include "platform/registry.h"

namespace {

std::atomic<int> g_switch{-1};  // -1 not read yet, 0 off, 1 on

int ReadSwitch() {
  RegistryStore& reg = Registry();
  if (!reg.KeyExists(kDebugSwitchKey)) return 0;
  for (const char16_t* name : {u"EnableDebug", u"DebugTrace"}) {
    if (auto v = reg.GetValue(kDebugSwitchKey, name); v && v->type == RegType::Dword)
      return RegValueDword(*v).value_or(0) != 0 ? 1 : 0;
  }
  return 0;
}

std::u16string CutToFormatBuffer(std::u16string text) {
  if (text.size() > kDebugLogFormatUnits - 1) text.resize(kDebugLogFormatUnits - 1);
  return text;
}

}  // namespace

bool IsDebugLogEnabled() {
  int state = g_switch.load();
  if (state == -1) {
    state = ReadSwitch();
    g_switch.exchange(state);
  }
  return state == 1;
}

void ResetDebugLogSwitchForTesting() { g_switch.store(-1); }

std::u16string FormatLogLine(std::u16string_view text) {
  const LocalTime t = Env().Now();
  std::u16string line = Format16(u"[%04u-%02u-%02u %02u:%02u:%02u.%03u] ", t.year, t.month, t.day,
                                 t.hour, t.minute, t.second, t.milliseconds);
  line += text;
  line += u"\r\n";
  return line;
}

void WriteLogLine(std::u16string_view text) {
  const std::string bytes = Utf16ToUtf8(FormatLogLine(text));
  if (bytes.empty()) return;
  Environment& env = Env();
  for (const std::u16string& path : env.DebugLogFiles())
    if (!path.empty()) env.AppendToFile(path, bytes);
}

void DebugLog(std::u16string_view text) {
  if (!IsDebugLogEnabled()) return;
  WriteLogLine(text);
  Environment& env = Env();
  env.DebuggerOutput(text);
  env.DebuggerOutput(u"\r\n");
}

void DebugLogF(const char16_t* format, ...) {
  if (!IsDebugLogEnabled()) return;
  va_list args;
  va_start(args, format);
  std::u16string text = CutToFormatBuffer(VFormat16(format, args));
  va_end(args);
  DebugLog(text);
}

void DebugLogAlwaysFormat(const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  std::u16string text = CutToFormatBuffer(VFormat16(format, args));
  va_end(args);
  if (IsDebugLogEnabled()) DebugLog(text);
}
