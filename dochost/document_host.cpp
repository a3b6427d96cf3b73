#include "dochost/document_host.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "dochost/automation.h"
#include "dochost/host_core.h"
#include "dochost/hwpml.h"

namespace dochost {

DocumentHost::DocumentHost() : core_(std::make_shared<HostCore>()) {
  core_->doc.lists[0].paras.emplace_back();
}

DocumentHost::~DocumentHost() = default;

DispatchPtr DocumentHost::HwpObject() const { return NewHwpAutomation(core_); }

bool DocumentHost::LoadXml(std::string_view bytes, std::string* error) {
  Document doc;
  if (!ImportDocument(bytes, &doc, error)) return false;
  SetDocument(std::move(doc));
  return true;
}

std::string DocumentHost::SaveXml() const { return ExportDocument(core_->doc); }

bool DocumentHost::LoadFile(const std::string& path, std::string* error) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    if (error) *error = "it is a directory, not a document";
    return false;
  }
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) {
    if (error) *error = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  // Read straight into one string of the file's size: documents with embedded
  // images run to tens of megabytes.
  const std::streamoff size = in.tellg();
  std::string bytes(size > 0 ? static_cast<size_t>(size) : 0, '\0');
  in.seekg(0);
  if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
    if (error) *error = "cannot read " + path;
    return false;
  }
  Document doc;
  if (!ImportDocument(std::move(bytes), &doc, error)) return false;
  SetDocument(std::move(doc));
  return true;
}

std::string DocumentHost::SaveFileBytes() const { return ExportDocumentFile(core_->doc); }

bool DocumentHost::SaveFile(const std::string& path, std::string* error) const {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << SaveFileBytes();
  out.close();
  if (!out) {
    if (error) *error = "cannot write " + path;
    return false;
  }
  return true;
}

Document& DocumentHost::Doc() { return core_->doc; }
const Document& DocumentHost::Doc() const { return core_->doc; }

void DocumentHost::SetDocument(Document doc) {
  uint64_t generation = core_->doc.generation + 1;
  core_->doc = std::move(doc);
  if (core_->doc.lists.empty()) core_->doc.lists.emplace_back();
  if (core_->doc.lists[0].paras.empty()) core_->doc.lists[0].paras.emplace_back();
  core_->doc.generation = generation;
  core_->EndScan();
  core_->MoveDocBegin();
  core_->Touch();
}

void DocumentHost::Edited() { core_->Touch(); }

void DocumentHost::SetIdentity(std::u16string path, std::u16string name, std::u16string documentId) {
  core_->path = std::move(path);
  core_->name = std::move(name);
  core_->documentId = std::move(documentId);
}

Quirks& DocumentHost::GetQuirks() { return core_->quirks; }
void DocumentHost::SetQuirks(const Quirks& quirks) {
  core_->quirks = quirks;
  core_->Reseed();
}
CallRecorder& DocumentHost::Recorder() { return *core_->recorder; }
Position DocumentHost::Caret() const { return core_->caret; }
bool DocumentHost::Selection(Position* start, Position* end) const { return core_->SelectionRange(start, end); }
const std::vector<std::u16string>& DocumentHost::UiCalls() const { return core_->uiLog; }
const std::u16string& DocumentHost::Clipboard() const { return core_->clipboard; }
HostCore& DocumentHost::Core() { return *core_; }

}  // namespace dochost
