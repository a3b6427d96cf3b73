#include "diag/registry_text.h"

#include "common/text.h"
#include "platform/registry.h"

namespace {

constexpr char16_t kChunkName[] = u"%s.%03d";

std::u16string Suffixed(std::u16string_view base, const char16_t* suffix) {
  std::u16string name(base);
  name += suffix;
  return name;
}

std::u16string PieceName(std::u16string_view base, size_t index) {
  const std::u16string baseText(base);
  return Format16(kChunkName, baseText.c_str(), static_cast<int>(index));
}

}  // namespace

std::u16string JoinKey(std::u16string_view key, std::u16string_view subkey) {
  std::u16string path(key);
  if (!subkey.empty()) {
    path += u'\\';
    path += subkey;
  }
  return path;
}

void WriteChunkedText(std::u16string_view key, std::u16string_view base, std::u16string_view text) {
  RegistryStore& reg = Registry();
  const size_t chunks = (text.size() + kTraceChunkUnits - 1) / kTraceChunkUnits;
  reg.SetValue(key, Suffixed(base, u".Len"), RegDword(static_cast<uint32_t>(text.size())));
  reg.SetValue(key, Suffixed(base, u".ChunkCount"), RegDword(static_cast<uint32_t>(chunks)));
  for (size_t i = 0; i < chunks; ++i)
    reg.SetValue(key, PieceName(base, i), RegSz(text.substr(i * kTraceChunkUnits, kTraceChunkUnits)));
}

std::u16string ReadChunkedText(std::u16string_view key, std::u16string_view base) {
  RegistryStore& reg = Registry();
  const auto count = reg.GetValue(key, Suffixed(base, u".ChunkCount"));
  const uint32_t chunks = count ? RegValueDword(*count).value_or(0) : 0;
  std::u16string text;
  for (uint32_t i = 0; i < chunks; ++i) {
    const auto piece = reg.GetValue(key, PieceName(base, i));
    if (piece) text += RegValueText(*piece).value_or(u"");
  }
  return text;
}
