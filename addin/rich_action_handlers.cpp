#include "addin/rich_action_handlers.h"

#include <exception>

#include "addin/translate_mode.h"
#include "diag/debuglog.h"
#include "pipeline/rich/vela_prestep.h"

namespace {

constexpr char16_t kHandlerException[] = u"%s handler exception: %S";
constexpr char16_t kHandlerUnknown[] = u"%s handler unknown exception.";

int RunInMode(CHwpObject& hwp, int mode, RichDriver driver) {
  ScopedTranslateMode scoped(mode);
  return driver(hwp);
}

// The last resort of a handler: nothing passes to the host.
template <typename Body>
int Guarded(int mode, Body body) {
  const std::u16string name(TranslateActionName(mode));
  try {
    return body();
  } catch (const std::exception& e) {
    DebugLogAlwaysFormat(kHandlerException, name.c_str(), e.what());
  } catch (...) {
    DebugLogAlwaysFormat(kHandlerUnknown, name.c_str());
  }
  return 1;
}

}  // namespace

int RunTranslate2Action(CHwpObject& hwp, RichDriver driver) {
  return Guarded(kTranslateModeTranslate2, [&] { return RunInMode(hwp, kTranslateModeTranslate2, driver); });
}

int RunVelaTranslateAction(CHwpObject& hwp, RichDriver driver) {
  return Guarded(kTranslateModeVela, [&] {
    if (!RunVelaPreStep(hwp)) return 1;
    return RunInMode(hwp, kTranslateModeVela, driver);
  });
}
