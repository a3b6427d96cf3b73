#include "addin/translate_mode.h"

thread_local int TranslateMode = kTranslateModeTranslate2;

namespace {
constexpr char16_t kVelaActionName[] = u"Vela Translate";
constexpr char16_t kTranslate2ActionName[] = u"Translate2 (Lumora)";
constexpr char16_t kVelaLogTag[] = u"[Lumora3]";
constexpr char16_t kTranslate2LogTag[] = u"[Lumora2]";
constexpr char16_t kVelaPipelineTag[] = u"LM3-HWPML2X-DOM";
constexpr char16_t kTranslate2PipelineTag[] = u"HWPML2XPass1Pass2Pass3";
}  // namespace

std::u16string_view TranslateActionName(int mode) {
  return mode == kTranslateModeVela ? kVelaActionName : kTranslate2ActionName;
}

std::u16string_view TranslateLogTag(int mode) {
  return mode == kTranslateModeVela ? kVelaLogTag : kTranslate2LogTag;
}

std::u16string_view TranslatePipelineTag(int mode) {
  return mode == kTranslateModeVela ? kVelaPipelineTag : kTranslate2PipelineTag;
}
