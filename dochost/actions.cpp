#include "dochost/actions.h"

#include "common/text.h"
#include "dochost/dispatch_args.h"

namespace dochost {
namespace {

constexpr char16_t kInsertText[] = u"InsertText";
constexpr char16_t kForwardFind[] = u"ForwardFind";
constexpr char16_t kBackwardFind[] = u"BackwardFind";
constexpr char16_t kCharShape[] = u"CharShape";
constexpr char16_t kMarkPenShape[] = u"MarkPenShape";
constexpr char16_t kHyperlink[] = u"Hyperlink";
constexpr char16_t kInsertHyperlink[] = u"InsertHyperlink";
constexpr char16_t kTableToString[] = u"TableTableToString";

constexpr char16_t kItemText[] = u"Text";
constexpr char16_t kItemCommand[] = u"Command";
constexpr char16_t kItemNoLink[] = u"NoLink";
constexpr char16_t kItemNoLinkMisspelled[] = u"NoLInk";
constexpr char16_t kItemSource[] = u"Source";
constexpr char16_t kItemTarget[] = u"Target";
constexpr char16_t kItemColor[] = u"Color";
constexpr char16_t kItemFindString[] = u"FindString";
constexpr char16_t kItemDirection[] = u"Direction";
constexpr char16_t kItemMatchCase[] = u"MatchCase";
constexpr char16_t kItemDelimiterType[] = u"DelimiterType";
constexpr char16_t kItemUserDefine[] = u"UserDefine";
constexpr uint32_t kDefaultMarkPenColor = 0x0000FFFF;  // yellow, 0x00BBGGRR

struct ActionInfo {
  const char16_t* name;
  const char16_t* setId;
};
constexpr ActionInfo kActions[] = {
    {kInsertText, u"InsertText"}, {kForwardFind, u"FindReplace"}, {kBackwardFind, u"FindReplace"},
    {kCharShape, u"CharShape"}, {kMarkPenShape, u"MarkpenShape"}, {kHyperlink, u"HyperLink"},
    {kInsertHyperlink, u"HyperlinkJump"}, {kTableToString, u"TableTableToString"},
};

const ActionInfo* FindAction(std::u16string_view name) {
  for (const ActionInfo& a : kActions) if (EqualsIgnoreAsciiCase(name, a.name)) return &a;
  return nullptr;
}
bool Is(std::u16string_view name, const char16_t* action) { return EqualsIgnoreAsciiCase(name, action); }

// CharShape items and the property each one sets.
void CharShapeDefaults(HostCore& core, ParameterSet& set) {
  Position s = core.caret, e;
  core.SelectionRange(&s, &e);
  int32_t shape = 0;
  const Paragraph& p = core.doc.lists[s.list].paras[s.para];
  int32_t pos = 0;
  for (const Item& it : p.items) {
    int32_t w = ItemWidth(it, core.layout());
    if (!ItemChars(it).empty()) { shape = it.charShape; if (pos + w > s.pos) break; }
    pos += w;
  }
  CharShapeProps props = core.doc.charShapes.Props(shape);
  set.SetDefault(u"Height", Variant::I4(props.height));
  set.SetDefault(u"TextColor", Variant::UI4(props.textColor));
  set.SetDefault(u"ShadeColor", Variant::UI4(props.shadeColor));
  set.SetDefault(u"Bold", Variant::I4(props.bold));
  set.SetDefault(u"Italic", Variant::I4(props.italic));
  set.SetDefault(u"UnderlineType", Variant::I4(props.underlineType));
  set.SetDefault(u"StrikeOutType", Variant::I4(props.strikeOutType));
  set.SetDefault(u"StrikeOutShape", Variant::I4(props.strikeOutShape));
  set.SetDefault(u"SuperScript", Variant::I4(props.superscript));
  set.SetDefault(u"SubScript", Variant::I4(props.subscript));
}

CharShapeChange CharShapeFromSet(const ParameterSet& set) {
  CharShapeChange c;
  auto num = [&](const char16_t* name) -> std::optional<int64_t> {
    if (!set.IsExplicit(name)) return std::nullopt;
    Variant v = set.Get(name);
    if (!v.IsInteger() && v.type != VarType::Bool) return std::nullopt;
    return v.number;
  };
  if (auto v = num(u"Height"); v && *v > 0) c.height = static_cast<int32_t>(*v);
  if (auto v = num(u"TextColor")) c.textColor = static_cast<uint32_t>(*v);
  if (auto v = num(u"ShadeColor")) c.shadeColor = static_cast<uint32_t>(*v);
  if (auto v = num(u"Bold")) c.bold = *v != 0;
  if (auto v = num(u"Italic")) c.italic = *v != 0;
  if (auto v = num(u"UnderlineType")) c.underlineType = static_cast<int32_t>(*v);
  if (auto v = num(u"StrikeOutType")) c.strikeOutType = static_cast<int32_t>(*v);
  if (auto v = num(u"StrikeOutShape")) c.strikeOutShape = static_cast<int32_t>(*v);
  if (auto v = num(u"SuperScript")) c.superscript = *v != 0;
  if (auto v = num(u"SubScript")) c.subscript = *v != 0;
  return c;
}

bool ExecuteHyperlink(HostCore& core, const std::u16string& text, const std::u16string& command) {
  if (command.empty()) return false;
  if (!core.HasSelection()) {
    if (text.empty()) return false;
    Position start = core.caret;
    if (!core.InsertText(text)) return false;
    core.Select(start, core.caret);
  }
  return core.ApplyHyperlink(command);
}

std::u16string Delimiter(const ParameterSet& set) {
  switch (set.GetInt(kItemDelimiterType, 0)) {
    case 0: return u"\t";
    case 1: return u",";
    case 2: return u" ";
    default: return set.GetStr(kItemUserDefine);
  }
}

// Action objects from CreateAction.
class ActionObject : public RefCountedDispatch {
 public:
  ActionObject(std::shared_ptr<HostCore> core, std::u16string action)
      : core_(std::move(core)), action_(std::move(action)) {}
  HResult GetIdOfName(std::u16string_view name, DispId* id) override {
    static constexpr const char16_t* kNames[] = {u"CreateSet", u"GetDefault", u"Execute", u"Run"};
    for (DispId i = 0; i < 4; ++i) {
      if (EqualsIgnoreAsciiCase(name, kNames[i])) { *id = i + 1; return kSOk; }
    }
    *id = kDispIdUnknown;
    return kDispEUnknownName;
  }
  HResult Invoke(DispId id, InvokeKind, std::span<Variant> args, Variant* r) override {
    Variant ignored;
    if (!r) r = &ignored;
    static constexpr const char* kRecorded[] = {"", "CreateSet", "GetDefault", "Execute", "Run"};
    if (id < 1 || id > 4) return kDispEMemberNotFound;
    core_->recorder->Record(std::string("Action.") + kRecorded[id]);
    if (id == 1) { *r = Variant::Object(DispatchPtr(NewActionSet(core_, action_).get())); return kSOk; }
    if (id == 4) {
      auto set = NewActionSet(core_, action_);
      ActionDefaults(*core_, action_, *set);
      *r = Variant::Bool(ActionExecute(*core_, action_, *set));
      return kSOk;
    }
    DispatchObject* obj = nullptr;
    if (ReadObject(args, 0, &obj) != ArgState::Ok) return kDispETypeMismatch;
    auto* set = dynamic_cast<ParameterSet*>(obj);
    if (!set) return kDispETypeMismatch;
    *r = Variant::Bool(id == 2 ? ActionDefaults(*core_, action_, *set) : ActionExecute(*core_, action_, *set));
    return kSOk;
  }

 private:
  std::shared_ptr<HostCore> core_;
  std::u16string action_;
};

// The global HAction: GetDefault / Execute with an action name and a set.
class GlobalActions : public RefCountedDispatch {
 public:
  explicit GlobalActions(std::shared_ptr<HostCore> core) : core_(std::move(core)) {}
  HResult GetIdOfName(std::u16string_view name, DispId* id) override {
    if (EqualsIgnoreAsciiCase(name, u"GetDefault")) *id = 1;
    else if (EqualsIgnoreAsciiCase(name, u"Execute")) *id = 2;
    else if (EqualsIgnoreAsciiCase(name, u"Run")) *id = 3;
    else { *id = kDispIdUnknown; return kDispEUnknownName; }
    return kSOk;
  }
  HResult Invoke(DispId id, InvokeKind, std::span<Variant> args, Variant* r) override {
    Variant ignored;
    if (!r) r = &ignored;
    if (id < 1 || id > 3) return kDispEMemberNotFound;
    static constexpr const char* kRecorded[] = {"", "HAction.GetDefault", "HAction.Execute", "HAction.Run"};
    core_->recorder->Record(kRecorded[id]);
    std::u16string action;
    if (ReadStr(args, 0, &action) != ArgState::Ok) return kDispETypeMismatch;
    if (!IsKnownAction(action)) { *r = Variant::Bool(false); return kSOk; }
    ParameterSetPtr owned;
    ParameterSet* set = nullptr;
    if (id == 3) {
      owned = NewActionSet(core_, action);
      ActionDefaults(*core_, action, *owned);
      set = owned.get();
    } else {
      DispatchObject* obj = nullptr;
      if (ReadObject(args, 1, &obj) != ArgState::Ok) return kDispETypeMismatch;
      set = dynamic_cast<ParameterSet*>(obj);
      if (!set) return kDispETypeMismatch;
    }
    if (id == 1) { *r = Variant::Bool(ActionDefaults(*core_, action, *set)); return kSOk; }
    const Quirks& q = core_->quirks;
    if (q.globalExecuteFakesSuccess) { *r = Variant::Bool(true); return kSOk; }
    bool ok = ActionExecute(*core_, action, *set);
    *r = Variant::Bool(ok && !q.globalExecuteReportsFailure);
    return kSOk;
  }

 private:
  std::shared_ptr<HostCore> core_;
};

// HParameterSet: one persistent set per action, as properties.
class GlobalParameterSets : public RefCountedDispatch {
 public:
  explicit GlobalParameterSets(std::shared_ptr<HostCore> core) : core_(std::move(core)) {}
  HResult GetIdOfName(std::u16string_view name, DispId* id) override {
    for (size_t i = 0; i < std::size(kSets); ++i) {
      if (EqualsIgnoreAsciiCase(name, kSets[i].property)) { *id = static_cast<DispId>(i + 1); return kSOk; }
    }
    *id = kDispIdUnknown;
    return kDispEUnknownName;
  }
  HResult Invoke(DispId id, InvokeKind, std::span<Variant>, Variant* r) override {
    if (id < 1 || id > static_cast<DispId>(std::size(kSets))) return kDispEMemberNotFound;
    const SetInfo& info = kSets[id - 1];
    core_->recorder->Record(NarrowAscii(info.property));
    ParameterSetPtr& set = sets_[id - 1];
    if (!set) set = MakeRef<ParameterSet>(info.setId, core_, info.link);
    if (r) *r = Variant::Object(DispatchPtr(set.get()));
    return kSOk;
  }
  void Reset() {
    for (auto& s : sets_) if (s) s->Clear();
  }

 private:
  struct SetInfo {
    const char16_t* property;
    const char16_t* setId;
    bool link;
  };
  static constexpr SetInfo kSets[] = {
      {u"HInsertText", u"InsertText", false},   {u"HCharShape", u"CharShape", false},
      {u"HMarkpenShape", u"MarkpenShape", false}, {u"HHyperLink", u"HyperLink", true},
      {u"HHyperlinkJump", u"HyperlinkJump", false}, {u"HFindReplace", u"FindReplace", false},
      {u"HTableTableToString", u"TableTableToString", false},
  };
  std::shared_ptr<HostCore> core_;
  ParameterSetPtr sets_[std::size(kSets)];
};

}  // namespace

bool IsKnownAction(std::u16string_view action) { return FindAction(action) != nullptr; }

ParameterSetPtr NewActionSet(const std::shared_ptr<HostCore>& core, std::u16string_view action) {
  const ActionInfo* info = FindAction(action);
  if (!info) return nullptr;
  return MakeRef<ParameterSet>(info->setId, core, Is(action, kHyperlink));
}

bool ActionDefaults(HostCore& core, std::u16string_view action, ParameterSet& set) {
  if (!IsKnownAction(action) || !IsValidPosition(core.doc, core.caret, core.layout())) return false;
  std::u16string selected = core.HasSelection() ? core.UnicodeText(true) : std::u16string();
  if (Is(action, kInsertText)) {
    set.SetDefault(kItemText, Variant::Str(u""));
  } else if (Is(action, kForwardFind) || Is(action, kBackwardFind)) {
    set.SetDefault(kItemFindString, Variant::Str(selected));
    set.SetDefault(kItemDirection, Variant::I4(Is(action, kBackwardFind) ? 1 : 0));
    set.SetDefault(kItemMatchCase, Variant::I4(0));
  } else if (Is(action, kCharShape)) {
    CharShapeDefaults(core, set);
  } else if (Is(action, kMarkPenShape)) {
    set.SetDefault(kItemColor, Variant::UI4(kDefaultMarkPenColor));
  } else if (Is(action, kHyperlink)) {
    std::u16string link = core.LinkAtSelection();
    set.SetDefault(kItemText, Variant::Str(selected));
    set.SetDefault(kItemCommand, Variant::Str(link));
    set.SetDefault(kItemNoLink, Variant::I4(link.empty() ? 1 : 0));
    set.SetDefault(kItemNoLinkMisspelled, Variant::I4(link.empty() ? 1 : 0));
    set.SetDefault(u"ShapeObject", Variant::I4(0));
    set.SetDefault(u"DirectInsert", Variant::I4(0));
  } else if (Is(action, kInsertHyperlink)) {
    set.SetDefault(kItemSource, Variant::Str(selected));
    set.SetDefault(kItemTarget, Variant::Str(core.LinkAtSelection()));
  } else if (Is(action, kTableToString)) {
    set.SetDefault(kItemDelimiterType, Variant::I4(0));
    set.SetDefault(kItemUserDefine, Variant::Str(u""));
  }
  return true;
}

bool ActionExecute(HostCore& core, std::u16string_view action, const ParameterSet& set) {
  if (!IsValidPosition(core.doc, core.caret, core.layout())) return false;
  if (Is(action, kInsertText)) return core.InsertText(set.GetStr(kItemText));
  if (Is(action, kForwardFind) || Is(action, kBackwardFind)) {
    int32_t direction = set.Has(kItemDirection) ? set.GetInt(kItemDirection, 0) : Is(action, kBackwardFind);
    return core.Find(set.GetStr(kItemFindString), direction == 1, set.GetInt(kItemMatchCase, 0) != 0);
  }
  if (Is(action, kCharShape)) return core.ApplyCharShape(CharShapeFromSet(set));
  if (Is(action, kMarkPenShape)) {
    return core.ApplyMarkPen(static_cast<uint32_t>(set.GetInt(kItemColor, static_cast<int32_t>(kDefaultMarkPenColor))));
  }
  if (Is(action, kHyperlink)) {
    const char16_t* noLinkName = core.quirks.noLinkMisspelled ? kItemNoLinkMisspelled : kItemNoLink;
    if (set.GetInt(noLinkName, 0) != 0) return false;
    return ExecuteHyperlink(core, set.GetStr(kItemText), set.GetStr(kItemCommand));
  }
  if (Is(action, kInsertHyperlink)) return ExecuteHyperlink(core, set.GetStr(kItemSource), set.GetStr(kItemTarget));
  if (Is(action, kTableToString)) {
    std::u16string delimiter = Delimiter(set);
    return !delimiter.empty() && core.TableToString(delimiter);
  }
  return false;
}

DispatchPtr NewActionObject(const std::shared_ptr<HostCore>& core, std::u16string action) {
  return DispatchPtr(MakeRef<ActionObject>(core, std::move(action)).get());
}

DispatchPtr NewGlobalActions(const std::shared_ptr<HostCore>& core) {
  return DispatchPtr(MakeRef<GlobalActions>(core).get());
}

DispatchPtr NewGlobalParameterSets(const std::shared_ptr<HostCore>& core) {
  return DispatchPtr(MakeRef<GlobalParameterSets>(core).get());
}

void ResetGlobalParameterSets(DispatchObject* sets) {
  if (auto* global = dynamic_cast<GlobalParameterSets*>(sets)) global->Reset();
}

}  // namespace dochost
