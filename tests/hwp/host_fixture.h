// A document host with one document, driven through CHwpObject.
#pragma once

#include <string>
#include <vector>

#include "dochost/doc_builder.h"
#include "dochost/document_host.h"
#include "hwp/hwp_object.h"

namespace lumora_test {

struct HostDoc {
  explicit HostDoc(const std::vector<std::u16string>& paragraphs) {
    host.SetDocument(dochost::MakeDocument(paragraphs));
  }
  // The visible text of paragraph (list, para).
  std::u16string Para(int32_t list, int32_t para) const {
    return dochost::MakeParaText(host.Doc().lists[list].paras[para], dochost::Layout{}).text;
  }
  bool HasSelection() {
    dochost::Position s, e;
    return host.Selection(&s, &e);
  }

  dochost::DocumentHost host;
  DispatchPtr object = host.HwpObject();
  CHwpObject hwp{object.get()};
};

inline bool Contains(const std::u16string& log, std::u16string_view part) {
  return log.find(part) != std::u16string::npos;
}

}  // namespace lumora_test
