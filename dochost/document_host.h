// The document host: an in-memory word-processor document reachable through the
// same late-bound automation surface as the real host (HwpObject), with HWPML2X
// loading and saving, fault injection and a call recorder.
#pragma once

#include <memory>
#include <string>

#include "dochost/call_recorder.h"
#include "dochost/document_model.h"
#include "dochost/quirks.h"
#include "hwp/dispatch.h"

namespace dochost {

class HostCore;

class DocumentHost {
 public:
  // A host holding one empty paragraph.
  DocumentHost();
  ~DocumentHost();
  DocumentHost(const DocumentHost&) = delete;
  DocumentHost& operator=(const DocumentHost&) = delete;

  // The automation object (a new reference each call; all share this host's state).
  DispatchPtr HwpObject() const;

  // Loads HWPML2X bytes (UTF-8 with or without BOM, UTF-16); false leaves the
  // document unchanged and sets `error`.
  bool LoadXml(std::string_view bytes, std::string* error = nullptr);
  // The document as UTF-8 HWPML2X.
  std::string SaveXml() const;
  // File forms of the two above; saving writes UTF-8 with a BOM, as the word
  // processor does, or UTF-16 with a BOM when the document's XML declaration says
  // UTF-16 (or, without a declaration, when the file was UTF-16). A directory or
  // unreadable path fails with `error`.
  bool LoadFile(const std::string& path, std::string* error = nullptr);
  // The bytes SaveFile writes.
  std::string SaveFileBytes() const;
  bool SaveFile(const std::string& path, std::string* error = nullptr) const;

  // The model, for tests and the generator; call Edited() after changing it.
  Document& Doc();
  const Document& Doc() const;
  void SetDocument(Document doc);
  void Edited();

  // Identity of the active document (path, name and the documents' key text).
  void SetIdentity(std::u16string path, std::u16string name, std::u16string documentId = {});

  Quirks& GetQuirks();
  // Applies `quirks` and re-seeds their random draws.
  void SetQuirks(const Quirks& quirks);
  CallRecorder& Recorder();

  Position Caret() const;
  // The selection in document order; false without one.
  bool Selection(Position* start, Position* end) const;
  // The command-bar calls made so far, one line each ("root/20003.15006(\"key\")").
  const std::vector<std::u16string>& UiCalls() const;
  // What the "Copy" command put on the host's clipboard.
  const std::u16string& Clipboard() const;

  HostCore& Core();

 private:
  std::shared_ptr<HostCore> core_;
};

}  // namespace dochost
