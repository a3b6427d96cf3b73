#include "fontscale/font_scaling_action.h"

#include <exception>
#include <string>

#include "common/text.h"
#include "fontscale/font_scaling.h"
#include "hwp/hwp_object.h"
#include "ui/ui.h"

namespace {

constexpr char16_t kTitle[] = u"Lumora";
constexpr char16_t kFormat[] = u"HWPML2X";
constexpr char16_t kFontSizeUpName[] = u"Font Size Up";
constexpr char16_t kFontSizeDownName[] = u"Font Size Down";

constexpr char16_t kNoDocument[] = u"No active document is available for %s.";
constexpr char16_t kNoDocumentDefault[] = u"font scaling";
constexpr char16_t kNoChanges[] =
    u"%s made no changes because all mapped font sizes are already at the limit for this direction.";
constexpr char16_t kNoChangesDefault[] = u"Font scaling";
constexpr char16_t kFailedWithText[] = u"%s failed.\r\n\r\n%s";
constexpr char16_t kFailed[] = u"%s failed.";
constexpr char16_t kFailedDefault[] = u"Global font scaling";
constexpr char16_t kEmptyExport[] = u"GetTextFile(HWPML2X) returned an empty document.";
constexpr char16_t kNoCharShapes[] = u"No char-shape definitions with font heights were found in the document.";
constexpr char16_t kImportFailed[] = u"SetTextFile(HWPML2X) failed.";

std::u16string NameOr(std::u16string_view name, const char16_t* fallback) {
  return name.empty() ? std::u16string(fallback) : std::u16string(name);
}

void Inform(const std::u16string& text) { ShowMessageBox(kTitle, text, MessageIcon::Information); }

struct SavedCaret {
  DispatchPtr set;
  HwpPos pos;
};

SavedCaret SaveCaret(CHwpObject& hwp) {
  SavedCaret caret;
  caret.set = hwp.GetPosBySet();
  hwp.GetPos(&caret.pos);
  return caret;
}

void RestoreCaret(CHwpObject& hwp, const SavedCaret& caret) {
  hwp.Run(u"Cancel");
  if (caret.set) hwp.SetPosBySet(caret.set.get());
  else hwp.SetPos(caret.pos);
}

std::u16string ExportedText(const Variant& result) {
  const Variant& value = result.Deref();
  return value.type == VarType::Bstr ? value.text : std::u16string();
}

enum class Outcome { kImported, kNoChanges, kFailed };

// Steps 3 to 7: export, scale, import. `error` holds the failure text (may be empty).
Outcome ScaleDocument(CHwpObject& hwp, int direction, std::u16string& error) {
  const std::u16string document = ExportedText(hwp.GetTextFile(kFormat, u""));
  if (document.empty()) {
    error = kEmptyExport;
    return Outcome::kFailed;
  }
  FontScalingResult scaled = ScaleHwpml2xDocument(document, direction);
  if (!scaled.ok) {
    error = scaled.error;
    return Outcome::kFailed;
  }
  if (scaled.charShapeCount == 0) {
    error = kNoCharShapes;
    return Outcome::kFailed;
  }
  if (scaled.changedCount == 0) return Outcome::kNoChanges;
  if (hwp.SetTextFile(Variant::Str(std::move(scaled.text)), kFormat, u"") == 0) {
    error = kImportFailed;
    return Outcome::kFailed;
  }
  return Outcome::kImported;
}

}  // namespace

void RunFontScaling(CHwpObject& hwp, int direction, std::u16string_view actionName) {
  if (hwp.IsNull()) {
    Inform(Format16(kNoDocument, NameOr(actionName, kNoDocumentDefault).c_str()));
    return;
  }
  const SavedCaret caret = SaveCaret(hwp);
  std::u16string error;
  Outcome outcome = Outcome::kFailed;
  try {
    outcome = ScaleDocument(hwp, direction, error);
  } catch (const std::exception& e) {
    error = Utf8ToUtf16(e.what());
  } catch (...) {
    error.clear();
  }
  if (outcome == Outcome::kNoChanges) {
    Inform(Format16(kNoChanges, NameOr(actionName, kNoChangesDefault).c_str()));
    return;
  }
  if (outcome == Outcome::kFailed) {
    const std::u16string name = NameOr(actionName, kFailedDefault);
    const std::u16string text =
        error.empty() ? Format16(kFailed, name.c_str()) : Format16(kFailedWithText, name.c_str(), error.c_str());
    ShowMessageBox(kTitle, text, MessageIcon::Error);
  }
  RestoreCaret(hwp, caret);
}

int FontSizeUp(CHwpObject& hwp) {
  RunFontScaling(hwp, +1, kFontSizeUpName);
  return 1;
}

int FontSizeDown(CHwpObject& hwp) {
  RunFontScaling(hwp, -1, kFontSizeDownName);
  return 1;
}
