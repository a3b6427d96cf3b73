#include <algorithm>
#include <cctype>
#include <mutex>
#include <set>

#include "common/byte_text.h"
#include "common/text.h"
#include "dochost/host_core.h"
#include "dochost/hwpml.h"

namespace dochost {
namespace {

constexpr char kBlankDocument[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>"
    "<HWPML Style=\"embed\" SubVersion=\"10.0.0.0\" Version=\"2.91\"><HEAD SecCnt=\"1\">"
    "<MAPPINGTABLE><CHARSHAPELIST Count=\"0\"/></MAPPINGTABLE></HEAD>"
    "<BODY><SECTION Id=\"0\"/></BODY><TAIL/></HWPML>";

void SetAttrs(pugi::xml_node n, const XmlAttrs& attrs) {
  for (const XmlAttr& a : attrs) n.append_attribute(a.name.c_str()).set_value(a.value.c_str());
}

const char* InlineTag(const Item& it) {
  switch (it.kind) {
    case ItemKind::Tab: return "TAB";
    case ItemKind::LineBreak: return "LINEBREAK";
    case ItemKind::Glyph: return it.tag.empty() ? "NBSPACE" : it.tag.c_str();
    case ItemKind::MarkPenBegin: return "MARKPENBEGIN";
    case ItemKind::MarkPenEnd: return "MARKPENEND";
    case ItemKind::FieldBegin: return "FIELDBEGIN";
    case ItemKind::FieldEnd: return "FIELDEND";
    default: return "";
  }
}

bool IsInline(const Item& it) {
  switch (it.kind) {
    case ItemKind::FieldBegin: case ItemKind::FieldEnd: return false;
    case ItemKind::Control: return it.inChar;
    default: return true;
  }
}

class Writer {
 public:
  explicit Writer(const Document& doc) : doc_(doc) {}

  void Para(pugi::xml_node parent, const Paragraph& para) {
    pugi::xml_node p = parent.append_child("P");
    SetAttrs(p, para.attrs);
    pugi::xml_node text, chr;
    int32_t shape = -1;
    for (const Item& it : para.items) {
      if (it.bare) {
        text = chr = pugi::xml_node();
        Control(p, it);
        continue;
      }
      if (!text || it.newRun || it.charShape != shape) {
        text = p.append_child("TEXT");
        text.append_attribute("CharShape").set_value(it.charShape);
        SetAttrs(text, it.runAttrs);
        shape = it.charShape;
        chr = pugi::xml_node();
      }
      if (!IsInline(it)) {
        chr = pugi::xml_node();
        if (it.kind == ItemKind::Control) Control(text, it);
        else SetAttrs(text.append_child(InlineTag(it)), it.attrs);
        continue;
      }
      bool emptyText = it.kind == ItemKind::Text && it.text.empty();
      if (emptyText && !it.newChar) continue;  // an empty TEXT element, or nothing left of a run
      if (!chr || it.newChar) chr = text.append_child("CHAR");
      if (it.kind == ItemKind::Text) {
        if (emptyText) continue;
        pugi::xml_node last = chr.last_child();
        std::string utf8 = Utf16ToUtf8(it.text);
        if (last.type() == pugi::node_pcdata) last.set_value((std::string(last.value()) + utf8).c_str());
        else chr.append_child(pugi::node_pcdata).set_value(utf8.c_str());
      } else if (it.kind == ItemKind::Control) {
        Control(chr, it);
      } else {
        SetAttrs(chr.append_child(InlineTag(it)), it.attrs);
      }
    }
  }

  void List(pugi::xml_node parent, int32_t list) {
    if (list < 0 || list >= static_cast<int32_t>(doc_.lists.size())) return;
    for (const Paragraph& p : doc_.lists[list].paras) Para(parent, p);
  }

 private:
  void Control(pugi::xml_node parent, const Item& it) {
    if (!it.control || !it.control->xml) return;
    pugi::xml_node copy = parent.append_copy(it.control->Element());
    std::vector<pugi::xml_node> paraLists;
    Collect(copy, paraLists);
    for (size_t i = 0; i < paraLists.size() && i < it.control->lists.size(); ++i) {
      List(paraLists[i], it.control->lists[i]);
    }
  }
  // The PARALISTs below `n` in document order, not looking inside one (as the
  // import found them); iterative, so that deep nesting cannot exhaust the stack.
  static void Collect(pugi::xml_node n, std::vector<pugi::xml_node>& out) {
    pugi::xml_node c = n.first_child();
    while (c) {
      bool descend = false;
      if (c.type() == pugi::node_element) {
        if (std::string_view(c.name()) == "PARALIST") out.push_back(c);
        else descend = static_cast<bool>(c.first_child());
      }
      if (descend) {
        c = c.first_child();
        continue;
      }
      while (c && !c.next_sibling() && c != n) c = c.parent();
      if (!c || c == n) break;
      c = c.next_sibling();
    }
  }

  const Document& doc_;
};

class StringWriter : public pugi::xml_writer {
 public:
  explicit StringWriter(std::string& out) : out_(out) {}
  void write(const void* data, size_t size) override { out_.append(static_cast<const char*>(data), size); }

 private:
  std::string& out_;
};

void SaveInto(const pugi::xml_document& xml, std::string& out) {
  StringWriter writer(out);
  xml.save(writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
}

std::string Save(const pugi::xml_document& xml) {
  std::string out;
  SaveInto(xml, out);
  return out;
}

void LoadSkeleton(const Document& doc, pugi::xml_document& xml) {
  if (doc.skeleton) {
    xml.reset(*doc.skeleton);
  } else {
    xml.load_string(kBlankDocument, HwpmlParseOptions());
  }
}

void WriteCharShapes(const Document& doc, pugi::xml_node root, const std::vector<int32_t>* ids) {
  pugi::xml_node head = root.child("HEAD") ? root.child("HEAD") : root.prepend_child("HEAD");
  pugi::xml_node table = head.child("MAPPINGTABLE") ? head.child("MAPPINGTABLE") : head.append_child("MAPPINGTABLE");
  pugi::xml_node list = table.child("CHARSHAPELIST") ? table.child("CHARSHAPELIST") : table.append_child("CHARSHAPELIST");
  doc.charShapes.Write(list, ids);
  size_t count = ids ? ids->size() : static_cast<size_t>(doc.charShapes.Count());
  (list.attribute("Count") ? list.attribute("Count") : list.append_attribute("Count")).set_value(count);
}

void UsedShapes(const Document& doc, const std::vector<Paragraph>& paras, std::set<int32_t>& ids) {
  for (const Paragraph& p : paras) {
    for (const Item& it : p.items) {
      ids.insert(it.charShape);
      if (it.control) {
        for (int32_t id : it.control->lists) {
          if (id > 0 && id < static_cast<int32_t>(doc.lists.size())) UsedShapes(doc, doc.lists[id].paras, ids);
        }
      }
    }
  }
}

// A copy of `p` holding positions [from, to): characters and controls outside are
// dropped, and so are marks whose pair lies wholly outside.
Paragraph Clip(const Paragraph& p, int32_t from, int32_t to, const Layout& layout) {
  std::vector<int32_t> at(p.items.size());
  std::vector<int32_t> partner(p.items.size(), -1);
  std::vector<size_t> pens, fields;
  int32_t pos = 0;
  for (size_t i = 0; i < p.items.size(); ++i) {
    at[i] = pos;
    pos += ItemWidth(p.items[i], layout);
    auto pair = [&](std::vector<size_t>& stack) {
      if (stack.empty()) return;
      partner[i] = static_cast<int32_t>(stack.back());
      partner[stack.back()] = static_cast<int32_t>(i);
      stack.pop_back();
    };
    switch (p.items[i].kind) {
      case ItemKind::MarkPenBegin: pens.push_back(i); break;
      case ItemKind::FieldBegin: fields.push_back(i); break;
      case ItemKind::MarkPenEnd: pair(pens); break;
      case ItemKind::FieldEnd: pair(fields); break;
      default: break;
    }
  }
  Paragraph out;
  out.attrs = p.attrs;
  for (size_t i = 0; i < p.items.size(); ++i) {
    const Item& it = p.items[i];
    int32_t width = ItemWidth(it, layout);
    switch (it.kind) {
      case ItemKind::MarkPenBegin: case ItemKind::FieldBegin: {
        int32_t end = partner[i] < 0 ? INT32_MAX : at[partner[i]];
        if (at[i] < to && end > from) out.items.push_back(it);
        break;
      }
      case ItemKind::MarkPenEnd: case ItemKind::FieldEnd: {
        int32_t begin = partner[i] < 0 ? INT32_MIN : at[partner[i]];
        if (begin < to && at[i] > from) out.items.push_back(it);
        break;
      }
      case ItemKind::Control:
        if (it.control && !it.control->lists.empty() && at[i] >= from && at[i] < to) out.items.push_back(it);
        break;
      default: {
        int32_t lo = std::max(from, at[i]), hi = std::min(to, at[i] + width);
        if (hi <= lo) break;
        Item piece = it;
        if (it.kind == ItemKind::Text) piece.text = it.text.substr(lo - at[i], hi - lo);
        out.items.push_back(std::move(piece));
      }
    }
  }
  return out;
}

}  // namespace

namespace {

pugi::xml_node EnsureChild(pugi::xml_node parent, const char* name) {
  pugi::xml_node n = parent.child(name);
  return n ? n : parent.append_child(name);
}

void WriteBody(const Document& doc, pugi::xml_node root) {
  pugi::xml_node body = EnsureChild(root, "BODY");
  std::vector<pugi::xml_node> sections;
  for (pugi::xml_node s : body.children("SECTION")) sections.push_back(s);
  if (sections.empty()) sections.push_back(body.append_child("SECTION"));
  Writer writer(doc);
  for (const Paragraph& p : doc.lists[0].paras) {
    size_t index = std::min<size_t>(std::max(p.section, 0), sections.size() - 1);
    writer.Para(sections[index], p);
  }
}

// The kept skeleton is filled, printed and emptied again rather than copied:
// a copy would duplicate every embedded image. Exports take turns, since copies
// of a document share their skeleton.
std::mutex skeletonMutex;

void ExportSkeletonInto(const Document& doc, std::string& out) {
  std::lock_guard<std::mutex> lock(skeletonMutex);
  pugi::xml_document& xml = *doc.skeleton;
  pugi::xml_node root = xml.document_element();
  // Created once and kept: the export would add them anyway.
  pugi::xml_node head = root.child("HEAD") ? root.child("HEAD") : root.prepend_child("HEAD");
  EnsureChild(EnsureChild(head, "MAPPINGTABLE"), "CHARSHAPELIST");
  pugi::xml_node body = EnsureChild(root, "BODY");
  if (!body.child("SECTION")) body.append_child("SECTION");
  std::vector<std::pair<pugi::xml_node, pugi::xml_node>> keptLast;  // (section, its last kept child)
  for (pugi::xml_node s : body.children("SECTION")) keptLast.push_back({s, s.last_child()});
  WriteCharShapes(doc, root, nullptr);
  WriteBody(doc, root);
  out.reserve(out.size() + doc.textSize + doc.textSize / 8);
  SaveInto(xml, out);
  pugi::xml_node shapes = root.child("HEAD").child("MAPPINGTABLE").child("CHARSHAPELIST");
  while (shapes.first_child()) shapes.remove_child(shapes.first_child());
  for (auto& [section, last] : keptLast) {
    pugi::xml_node added = last ? last.next_sibling() : section.first_child();
    while (added) {
      pugi::xml_node next = added.next_sibling();
      section.remove_child(added);
      added = next;
    }
  }
}

void ExportInto(const Document& doc, std::string& out) {
  if (doc.skeleton) {
    ExportSkeletonInto(doc, out);
    return;
  }
  pugi::xml_document xml;
  LoadSkeleton(doc, xml);
  pugi::xml_node root = xml.document_element();
  WriteCharShapes(doc, root, nullptr);
  WriteBody(doc, root);
  SaveInto(xml, out);
}

// The encoding named by the skeleton's XML declaration; empty without one.
std::string DeclaredEncoding(const Document& doc) {
  if (!doc.skeleton) return {};
  for (pugi::xml_node n = doc.skeleton->first_child(); n; n = n.next_sibling()) {
    if (n.type() == pugi::node_declaration) return n.attribute("encoding").value();
    if (n.type() == pugi::node_element) break;
  }
  return {};
}

ByteEncoding FileEncodingOf(const Document& doc) {
  std::string declared = DeclaredEncoding(doc);
  for (char& c : declared) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (declared.empty()) return doc.fileEncoding;
  if (declared == "UTF-16BE") return ByteEncoding::kUtf16BE;
  if (declared == "UTF-16LE") return ByteEncoding::kUtf16LE;
  if (declared.starts_with("UTF-16") || declared == "UNICODE")
    return doc.fileEncoding == ByteEncoding::kUtf16BE ? ByteEncoding::kUtf16BE : ByteEncoding::kUtf16LE;
  return ByteEncoding::kUtf8;
}

}  // namespace

std::string ExportDocument(const Document& doc) {
  std::string out;
  ExportInto(doc, out);
  return out;
}

std::string ExportDocumentFile(const Document& doc) {
  const ByteEncoding encoding = FileEncodingOf(doc);
  if (encoding == ByteEncoding::kUtf8) {
    std::string out = "\xEF\xBB\xBF";
    ExportInto(doc, out);
    return out;
  }
  const bool bigEndian = encoding == ByteEncoding::kUtf16BE;
  return (bigEndian ? "\xFE\xFF" : "\xFF\xFE") + Utf8ToUtf16Bytes(ExportDocument(doc), bigEndian);
}

std::string ExportSelection(const HostCore& core) {
  Position s, e;
  if (!core.SelectionRange(&s, &e)) return {};
  const Document& doc = core.doc;
  std::vector<Paragraph> block;
  for (int32_t p = s.para; p <= e.para; ++p) {
    const Paragraph& para = doc.lists[s.list].paras[p];
    block.push_back(Clip(para, p == s.para ? s.pos : 0, p == e.para ? e.pos : INT32_MAX, core.layout()));
  }
  std::set<int32_t> used;
  UsedShapes(doc, block, used);
  std::vector<int32_t> ids(used.begin(), used.end());
  pugi::xml_document xml;
  xml.load_string(kBlankDocument, HwpmlParseOptions());
  pugi::xml_node root = xml.document_element();
  WriteCharShapes(doc, root, &ids);
  pugi::xml_node section = root.child("BODY").child("SECTION");
  Writer writer(doc);
  for (const Paragraph& p : block) writer.Para(section, p);
  return Save(xml);
}

}  // namespace dochost
