#include "dochost/host_objects.h"

#include "common/text.h"
#include "dochost/actions.h"
#include "dochost/automation.h"
#include "dochost/dispatch_args.h"

namespace dochost {
namespace {

struct RunEntry {
  const char16_t* name;
  bool (*run)(HostCore&);
};

const RunEntry kRunCommands[] = {
    {u"Cancel", [](HostCore& c) { c.Cancel(); return true; }},
    {u"MoveRootList", [](HostCore& c) { return c.MoveRootList(); }},
    {u"MoveDocBegin", [](HostCore& c) { c.MoveDocBegin(); return true; }},
    {u"MoveSelParaEnd", [](HostCore& c) { return c.MoveParaEnd(true); }},
    {u"MoveParaEnd", [](HostCore& c) { return c.MoveParaEnd(false); }},
    {u"MoveRight", [](HostCore& c) { return c.MoveRight(); }},
    {u"Copy", [](HostCore& c) {
       if (!c.HasSelection()) return false;
       c.clipboard = c.UnicodeText(true);
       return true;
     }},
    {u"Undo", [](HostCore& c) { return c.Undo(); }},
    {u"TableRightCell", [](HostCore& c) { return c.MoveCell(CellMove::Right); }},
    {u"TableLeftCell", [](HostCore& c) { return c.MoveCell(CellMove::Left); }},
    {u"TableUpperCell", [](HostCore& c) { return c.MoveCell(CellMove::Upper); }},
    {u"TableLowerCell", [](HostCore& c) { return c.MoveCell(CellMove::Lower); }},
};

bool IsCellMove(std::u16string_view name) { return name.substr(0, 5) == u"Table" && name.ends_with(u"Cell"); }

class DocumentObject : public RefCountedDispatch {
 public:
  explicit DocumentObject(std::shared_ptr<HostCore> core) : core_(std::move(core)) {}
  HResult GetIdOfName(std::u16string_view name, DispId* id) override {
    if (EqualsIgnoreAsciiCase(name, u"Path") || EqualsIgnoreAsciiCase(name, u"FullName")) *id = kDispIdDocumentPath;
    else if (EqualsIgnoreAsciiCase(name, u"DocumentID")) *id = kDispIdDocumentId;
    else if (EqualsIgnoreAsciiCase(name, u"Name")) *id = kDispIdDocumentName;
    else {
      *id = kDispIdUnknown;
      return kDispEUnknownName;
    }
    return kSOk;
  }
  HResult Invoke(DispId id, InvokeKind, std::span<Variant>, Variant* r) override {
    Variant ignored;
    if (!r) r = &ignored;
    switch (id) {
      case kDispIdDocumentPath: core_->recorder->Record("Document.Path"); *r = Variant::Str(core_->path); return kSOk;
      case kDispIdDocumentId: core_->recorder->Record("Document.DocumentID"); *r = Variant::Str(core_->documentId); return kSOk;
      case kDispIdDocumentName: core_->recorder->Record("Document.Name"); *r = Variant::Str(core_->name); return kSOk;
      default: return kDispEMemberNotFound;
    }
  }

 private:
  std::shared_ptr<HostCore> core_;
};

class DocumentsObject : public RefCountedDispatch {
 public:
  explicit DocumentsObject(std::shared_ptr<HostCore> core) : core_(std::move(core)) {}
  HResult GetIdOfName(std::u16string_view name, DispId* id) override {
    if (!EqualsIgnoreAsciiCase(name, u"Active_XHwpDocument")) {
      *id = kDispIdUnknown;
      return kDispEUnknownName;
    }
    *id = kDispIdActiveDocument;
    return kSOk;
  }
  HResult Invoke(DispId id, InvokeKind, std::span<Variant>, Variant* r) override {
    if (id != kDispIdActiveDocument) return kDispEMemberNotFound;
    core_->recorder->Record("Active_XHwpDocument");
    if (r) *r = Variant::Object(DispatchPtr(MakeRef<DocumentObject>(core_).get()));
    return kSOk;
  }

 private:
  std::shared_ptr<HostCore> core_;
};

constexpr DispId kUiRegisterKey = 15006;
constexpr DispId kUiIsNewKey = 15007;

std::u16string Describe(const Variant& v) {
  const Variant& d = v.Deref();
  switch (d.type) {
    case VarType::Bstr: {
      std::u16string quoted(1, u'"');
      quoted += d.text;
      quoted += u'"';
      return quoted;
    }
    case VarType::Dispatch: return u"<object>";
    default: return d.IsInteger() || d.type == VarType::Bool ? Widen(std::to_string(d.number)) : u"?";
  }
}

class UiObject : public RefCountedDispatch {
 public:
  UiObject(std::shared_ptr<HostCore> core, std::u16string name) : core_(std::move(core)), name_(std::move(name)) {}
  HResult GetIdOfName(std::u16string_view, DispId* id) override {
    *id = kDispIdUnknown;
    return kDispEUnknownName;
  }
  HResult Invoke(DispId id, InvokeKind, std::span<Variant> args, Variant* r) override {
    Variant ignored;
    if (!r) r = &ignored;
    std::u16string line = name_ + u"." + Widen(std::to_string(id)) + u"(";
    for (size_t i = 0; i < args.size(); ++i) {
      if (i > 0) line += u',';
      line += Describe(args[i]);
    }
    core_->uiLog.push_back(line + u")");
    core_->recorder->Record("Ui." + std::to_string(id));
    if (id == kUiRegisterKey) {
      std::u16string key;
      if (ReadStr(args, 0, &key) != ArgState::Ok) return kDispETypeMismatch;
      core_->lastKeyWasNew = core_->registeredKeys.insert(key).second;
      *r = Variant{};
    } else if (id == kUiIsNewKey) {
      *r = Variant::Bool(core_->lastKeyWasNew);
    } else {
      *r = Variant::Object(DispatchPtr(MakeRef<UiObject>(core_, name_ + u"/" + Widen(std::to_string(id))).get()));
    }
    return kSOk;
  }

 private:
  std::shared_ptr<HostCore> core_;
  std::u16string name_;
};

}  // namespace

bool RunCommand(HostCore& core, std::u16string_view name) {
  for (const RunEntry& e : kRunCommands) {
    if (name == e.name) return e.run(core);
  }
  return false;
}

bool IsRunAvailable(const HostCore& core, std::u16string_view name) {
  if (IsCellMove(name)) return core.InTableCell();
  for (const RunEntry& e : kRunCommands) if (name == e.name) return true;
  return IsKnownAction(name);
}

DispatchPtr NewDocumentsObject(const std::shared_ptr<HostCore>& core) {
  return DispatchPtr(MakeRef<DocumentsObject>(core).get());
}

DispatchPtr NewUiObject(const std::shared_ptr<HostCore>& core, std::u16string name) {
  return DispatchPtr(MakeRef<UiObject>(core, std::move(name)).get());
}

}  // namespace dochost
