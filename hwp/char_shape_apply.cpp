#include "hwp/char_shape_apply.h"

#include <array>
#include <optional>

#include "common/text.h"
#include "hwp/hwp_actions.h"
#include "hwp/log_format.h"

namespace {

constexpr char16_t kCharShape[] = u"CharShape";
constexpr char16_t kMarkPenShape[] = u"MarkPenShape";

constexpr char16_t kMissingSets[] = u"phase=%s missing_action_or_paramset";
constexpr char16_t kProbeFailed[] = u"phase=%s strike_type_probe_failed";
constexpr char16_t kSummary[] =
    u"CharShape req={%s} hadSel=%d defaultOk=%d defaultRaw=%ld put[b=%d,i=%d,u=%d,st=%d,ss=%d,bg=%d] "
    u"enum[u=%u,st=%u,ss=%u] rb[u:%d=%ld,st:%d=%ld,ss:%d=%ld,bg:%d=%ld]";
constexpr char16_t kExec[] = u" | exec=%d execRaw=%ld";
constexpr char16_t kAcceptedDefault[] = u" | accepted_via_defaultOk_hadSelection";
constexpr char16_t kFallback[] =
    u" | fallbackSelMode=%ld fallbackDefault=%d fallbackPut[b=%d,i=%d,u=%d,st=%d,ss=%d,tc=%d,bg=%d,h=%d,sup=%d,"
    u"sub=%d] fallbackExec=%d fallbackRaw=%ld";
constexpr char16_t kAcceptedFallbackDefault[] = u" | accepted_via_fallbackDefault_hadSelection";
constexpr char16_t kMarkPen[] = u" | markpen=%d selMode=%ld";
constexpr char16_t kMarkPenSkipped[] = u" | markpen_skipped_for_span";

constexpr char16_t kPenMissingSets[] = u"MarkPen missing_action_or_paramset";
constexpr char16_t kPenMissingShape[] = u"MarkPen missing_HMarkpenShape";
constexpr char16_t kPenMissingHSet[] = u"MarkPen missing_HSet";
constexpr char16_t kPenSummary[] = u"MarkPen reqBg=#%02X%02X%02X defaultOk=%d putColor=%d exec=%d execRaw=%ld";
constexpr char16_t kPenNoAction[] = u" | fallback_no_action";
constexpr char16_t kPenNoSet[] = u" | fallback_no_set";
constexpr char16_t kPenFallback[] = u" | fallback selMode=%ld default=%d setColor=%d exec=%d execRaw=%ld";

// A host verdict with the raw number it answered (0 for a failed call or a non-number).
struct Verdict {
  bool ok = false;
  long raw = 0;
};

Verdict VerdictOf(HResult hr, const Variant& result) {
  const Variant& v = result.Deref();
  const bool number = Succeeded(hr) && (v.IsInteger() || v.type == VarType::Bool);
  return Verdict{IsSuccessResult(hr, result), number ? static_cast<long>(v.number) : 0};
}

Verdict CallGlobal(DispatchObject* hAction, const char16_t* member, std::u16string_view action, DispatchObject* set) {
  std::array<Variant, 2> args{Variant::Str(std::u16string(action)), Variant::Object(DispatchPtr(set))};
  Variant result;
  const HResult hr = CallMember(hAction, member, InvokeKind::Method, args, &result);
  return VerdictOf(hr, result);
}

Verdict CallAction(DispatchObject* action, const char16_t* member, DispatchObject* set) {
  std::array<Variant, 1> args{Variant::Object(DispatchPtr(set))};
  Variant result;
  const HResult hr = CallMember(action, member, InvokeKind::Method, args, &result);
  return VerdictOf(hr, result);
}

Variant UI2(int32_t v) {
  Variant r;
  r.type = VarType::UI2;
  r.number = static_cast<uint16_t>(v);
  return r;
}

bool PutProperty(DispatchObject* object, std::u16string_view name, const Variant& value) {
  std::array<Variant, 1> args{value};
  return Succeeded(CallMember(object, name, InvokeKind::PropertyPut, args, nullptr));
}

bool ReadInt(DispatchObject* object, std::u16string_view name, long* value) {
  Variant result;
  *value = 0;
  if (!Succeeded(CallMember(object, name, InvokeKind::PropertyGet, {}, &result))) return false;
  const Variant& v = result.Deref();
  if (!v.IsInteger() && v.type != VarType::Bool) return false;
  *value = static_cast<long>(v.number);
  return true;
}

uint32_t HostColor(CHwpObject& hwp, uint32_t colorRef) {
  return static_cast<uint32_t>(hwp.MakeRgbColor(colorRef & 0xFF, (colorRef >> 8) & 0xFF, (colorRef >> 16) & 0xFF));
}

// The host values of one request, in the order they are put.
struct ShapeValues {
  bool bold = false, italic = false, strike = false;
  int32_t underline = 0, strikeType = 0, strikeShape = 0;
  std::optional<uint32_t> textColor, shadeColor;
  std::optional<int32_t> height;
  bool superSub = false, superscript = false, subscript = false;
};

struct PutResults {
  bool b = false, i = false, u = false, st = false, ss = false, tc = false, bg = false, h = false, sup = false,
       sub = false;
};

template <class Put>
PutResults PutShapeItems(const ShapeValues& v, Put put) {
  PutResults r;
  r.b = put(u"Bold", UI2(v.bold ? 1 : 0));
  r.i = put(u"Italic", UI2(v.italic ? 1 : 0));
  r.u = put(u"UnderlineType", UI2(v.underline));
  r.st = put(u"StrikeOutType", UI2(v.strikeType));
  if (v.strike) r.ss = put(u"StrikeOutShape", UI2(v.strikeShape));
  if (v.textColor) r.tc = put(u"TextColor", Variant::UI4(*v.textColor));
  if (v.shadeColor) r.bg = put(u"ShadeColor", Variant::UI4(*v.shadeColor));
  if (v.height) r.h = put(u"Height", Variant::I4(*v.height));
  if (v.superSub) {
    r.sup = put(u"SuperScript", UI2(v.superscript ? 1 : 0));
    r.sub = put(u"SubScript", UI2(v.subscript ? 1 : 0));
  }
  return r;
}

void EndEdit(CHwpObject& hwp) {
  hwp.Run(kRunCancel);
  hwp.Run(kRunMoveRootList);
}

void AppendReadback(DispatchObject* shape, const HtmlSpanStyle& request, bool hadSelection, const Verdict& def,
                    const PutResults& put, const ShapeValues& v, std::u16string& diag) {
  long u = 0, st = 0, ss = 0, bg = 0;
  const bool ru = ReadInt(shape, u"UnderlineType", &u);
  const bool rst = ReadInt(shape, u"StrikeOutType", &st);
  const bool rss = ReadInt(shape, u"StrikeOutShape", &ss);
  const bool rbg = ReadInt(shape, u"ShadeColor", &bg);
  diag += Format16(kSummary, StyleSummary(request).c_str(), hadSelection ? 1 : 0, def.ok ? 1 : 0, def.raw, put.b,
                   put.i, put.u, put.st, put.ss, put.bg, static_cast<unsigned>(v.underline),
                   static_cast<unsigned>(v.strikeType), static_cast<unsigned>(v.strikeShape), ru ? 1 : 0, u,
                   rst ? 1 : 0, st, rss ? 1 : 0, ss, rbg ? 1 : 0, bg);
}

// The fresh-action path; true when accepted.
bool ApplyByFreshAction(CHwpObject& hwp, const ShapeValues& v, std::u16string& diag) {
  const long selMode = hwp.GetSelectionMode();
  DispatchPtr action = hwp.CreateAction(kCharShape);
  DispatchPtr set = action ? ActionCreateSet(action.get()) : nullptr;
  if (!set) return false;
  const Verdict def = CallAction(action.get(), u"GetDefault", set.get());
  const PutResults put = PutShapeItems(v, [&](std::u16string_view name, const Variant& value) {
    return SetItemValue(set.get(), name, value);
  });
  const Verdict exec = CallAction(action.get(), u"Execute", set.get());
  diag += Format16(kFallback, selMode, def.ok ? 1 : 0, put.b, put.i, put.u, put.st, put.ss, put.tc, put.bg, put.h,
                   put.sup, put.sub, exec.ok ? 1 : 0, exec.raw);
  if (exec.ok) return true;
  if (def.ok && selMode != 0) {
    diag += kAcceptedFallbackDefault;
    return true;
  }
  return false;
}

}  // namespace

bool ApplyCharShape(CHwpObject& hwp, const HtmlSpanStyle& request, bool applySuperSub, bool superscript,
                    bool subscript, std::u16string* diagnostic, bool allowMarkPen) {
  std::u16string diag;
  auto finish = [&](bool ok) {
    if (diagnostic) *diagnostic = diag;
    return ok;
  };
  const char16_t* phase = u"start";
  phase = u"InitHParameterSet";
  ResetGlobalSets(hwp);
  phase = u"get_HAction";
  DispatchPtr hAction = hwp.HAction();
  if (hAction) phase = u"get_HParameterSet";
  DispatchPtr hParameterSet = hAction ? hwp.HParameterSet() : nullptr;
  if (!hAction || !hParameterSet) {
    diag = Format16(kMissingSets, phase);
    return finish(false);
  }
  Variant shapeResult;
  DispatchPtr shape =
      ObjectFromResult(CallMember(hParameterSet.get(), u"HCharShape", InvokeKind::PropertyGet, {}, &shapeResult),
                       shapeResult);
  DispatchPtr hset = shape ? GetHSet(shape.get()) : nullptr;
  phase = u"GetDefault(CharShape)";
  const Verdict def = CallGlobal(hAction.get(), u"GetDefault", kCharShape, hset.get());
  const bool hadSelection = hwp.GetSelectionMode() != 0;

  ShapeValues v;
  v.bold = request.bold != 0;
  v.italic = request.italic != 0;
  v.strike = request.strike != 0;
  phase = u"Enum.UnderlineType";
  v.underline = hwp.UnderlineTypeValue(request.underline ? u"Bottom" : u"None");
  phase = u"Enum.StrikeOutType(None)";
  v.strikeType = hwp.StrikeOutTypeValue(u"None");
  if (v.strike) {
    phase = u"Enum.StrikeOutType(EnabledProbe)";
    std::u16string probe;
    if (!ProbeStrikeOutType(hwp, &v.strikeType, &probe)) {
      diag = Format16(kProbeFailed, phase) + u" " + probe;
      EndEdit(hwp);
      return finish(false);
    }
    phase = u"Enum.HwpLineType(Solid)";
    v.strikeShape = hwp.LineTypeValue(u"Solid");
  }
  if (request.hasTextColor) v.textColor = HostColor(hwp, request.textColor);
  if (request.hasBackColor) v.shadeColor = HostColor(hwp, request.backColor);
  if (request.hasFontSize && request.fontSizePt > 0) v.height = request.fontSizePt * 100;
  v.superSub = applySuperSub;
  v.superscript = superscript;
  v.subscript = subscript;

  phase = u"Put.Bold";
  const PutResults put = PutShapeItems(v, [&](std::u16string_view name, const Variant& value) {
    return PutProperty(shape.get(), name, value);
  });
  if (diagnostic) AppendReadback(shape.get(), request, hadSelection, def, put, v, diag);

  phase = u"Execute.Direct";
  const Verdict exec = CallGlobal(hAction.get(), u"Execute", kCharShape, hset.get());
  diag += Format16(kExec, exec.ok ? 1 : 0, exec.raw);
  bool accepted = exec.ok;
  if (!accepted && def.ok && hadSelection) {
    diag += kAcceptedDefault;
    accepted = true;
  }
  if (!accepted) {
    phase = u"Fallback.SetItems";
    if (!ApplyByFreshAction(hwp, v, diag)) {
      EndEdit(hwp);
      return finish(false);
    }
  }
  if (request.hasBackColor) {
    if (allowMarkPen) {
      const long selMode = hwp.GetSelectionMode();
      std::u16string penDiag;
      const bool pen = selMode != 0 && ApplyMarkPen(hwp, request.backColor, penDiag);
      diag += Format16(kMarkPen, pen ? 1 : 0, selMode);
      if (!penDiag.empty()) diag += u" {" + penDiag + u"}";
    } else {
      diag += kMarkPenSkipped;
    }
  }
  EndEdit(hwp);
  return finish(true);
}

bool ApplyMarkPen(CHwpObject& hwp, uint32_t background, std::u16string& diagnostic) {
  ResetGlobalSets(hwp);
  DispatchPtr hAction = hwp.HAction();
  DispatchPtr hParameterSet = hAction ? hwp.HParameterSet() : nullptr;
  if (!hAction || !hParameterSet) {
    diagnostic = kPenMissingSets;
    return false;
  }
  Variant penResult;
  DispatchPtr pen = ObjectFromResult(
      CallMember(hParameterSet.get(), u"HMarkpenShape", InvokeKind::PropertyGet, {}, &penResult), penResult);
  if (!pen) {
    diagnostic = kPenMissingShape;
    return false;
  }
  DispatchPtr hset = GetHSet(pen.get());
  if (!hset) {
    diagnostic = kPenMissingHSet;
    return false;
  }
  const Verdict def = CallGlobal(hAction.get(), u"GetDefault", kMarkPenShape, hset.get());
  const uint32_t color = HostColor(hwp, background);
  const bool putColor = PutProperty(pen.get(), u"Color", Variant::UI4(color));
  const Verdict exec = CallGlobal(hAction.get(), u"Execute", kMarkPenShape, hset.get());
  diagnostic = Format16(kPenSummary, background & 0xFF, (background >> 8) & 0xFF, (background >> 16) & 0xFF,
                        def.ok ? 1 : 0, putColor ? 1 : 0, exec.ok ? 1 : 0, exec.raw);
  if (exec.ok) return true;
  if (def.ok && hwp.GetSelectionMode() != 0) return true;

  const long selMode = hwp.GetSelectionMode();
  DispatchPtr action = hwp.CreateAction(kMarkPenShape);
  if (!action) {
    diagnostic += kPenNoAction;
    return false;
  }
  DispatchPtr set = ActionCreateSet(action.get());
  if (!set) {
    diagnostic += kPenNoSet;
    return false;
  }
  const Verdict fallbackDefault = CallAction(action.get(), u"GetDefault", set.get());
  const bool setColor = SetItemValue(set.get(), u"Color", Variant::UI4(color));
  const Verdict fallbackExec = CallAction(action.get(), u"Execute", set.get());
  diagnostic += Format16(kPenFallback, selMode, fallbackDefault.ok ? 1 : 0, setColor ? 1 : 0,
                         fallbackExec.ok ? 1 : 0, fallbackExec.raw);
  return fallbackExec.ok || (fallbackDefault.ok && selMode != 0);
}
