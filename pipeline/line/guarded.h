// Document steps that may throw run behind a guard that turns the exception into
// the step's message text; nothing escapes to the pipeline.
#pragma once

#include <exception>
#include <string>

#include "common/text.h"

struct GuardTexts {
  const char16_t* withMessage;     // "%s" takes the exception's message
  const char16_t* withoutMessage;  // an exception without a message
  const char16_t* unknown;         // anything that is not a std::exception
};

// Runs `step`; an empty text when it returned, else the text for what it threw.
template <typename Step>
std::u16string RunGuarded(Step&& step, const GuardTexts& texts) {
  try {
    step();
    return {};
  } catch (const std::exception& e) {
    const std::u16string message = Utf8ToUtf16(e.what() ? e.what() : "");
    return message.empty() ? std::u16string(texts.withoutMessage) : Format16(texts.withMessage, message.c_str());
  } catch (...) {
    return texts.unknown;
  }
}
