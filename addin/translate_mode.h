// The mode of the rich-format translate actions on the calling thread, and the
// names and tags derived from it.
#pragma once

#include <string_view>

inline constexpr int kTranslateModeTranslate2 = 0;
inline constexpr int kTranslateModeVela = 1;

// 0 for "Translate2 (Lumora)", 1 for "Vela Translate"; 0 on a thread that never set it.
extern thread_local int TranslateMode;

// Sets TranslateMode for a scope and restores the previous value on every exit,
// exceptions included.
class ScopedTranslateMode {
 public:
  explicit ScopedTranslateMode(int mode) : saved_(TranslateMode) { TranslateMode = mode; }
  ~ScopedTranslateMode() { TranslateMode = saved_; }
  ScopedTranslateMode(const ScopedTranslateMode&) = delete;
  ScopedTranslateMode& operator=(const ScopedTranslateMode&) = delete;

 private:
  int saved_;
};

// Message-box title and log name of the action: "Vela Translate" for mode 1,
// "Translate2 (Lumora)" for any other value.
std::u16string_view TranslateActionName(int mode = TranslateMode);
// "[Lumora3]" for mode 1, "[Lumora2]" otherwise.
std::u16string_view TranslateLogTag(int mode = TranslateMode);
// "LM3-HWPML2X-DOM" for mode 1, "HWPML2XPass1Pass2Pass3" otherwise.
std::u16string_view TranslatePipelineTag(int mode = TranslateMode);
