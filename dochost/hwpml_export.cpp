#include <algorithm>
#include <set>
#include <sstream>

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
    pugi::xml_node copy = parent.append_copy(it.control->xml->first_child());
    std::vector<pugi::xml_node> paraLists;
    Collect(copy, paraLists);
    for (size_t i = 0; i < paraLists.size() && i < it.control->lists.size(); ++i) {
      List(paraLists[i], it.control->lists[i]);
    }
  }
  static void Collect(pugi::xml_node n, std::vector<pugi::xml_node>& out) {
    for (pugi::xml_node c : n.children()) {
      if (c.type() != pugi::node_element) continue;
      if (std::string_view(c.name()) == "PARALIST") out.push_back(c);
      else Collect(c, out);
    }
  }

  const Document& doc_;
};

std::string Save(const pugi::xml_document& xml) {
  std::ostringstream out;
  xml.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
  return out.str();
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

std::string ExportDocument(const Document& doc) {
  pugi::xml_document xml;
  LoadSkeleton(doc, xml);
  pugi::xml_node root = xml.document_element();
  WriteCharShapes(doc, root, nullptr);
  pugi::xml_node body = root.child("BODY") ? root.child("BODY") : root.append_child("BODY");
  std::vector<pugi::xml_node> sections;
  for (pugi::xml_node s : body.children("SECTION")) sections.push_back(s);
  if (sections.empty()) sections.push_back(body.append_child("SECTION"));
  Writer writer(doc);
  for (const Paragraph& p : doc.lists[0].paras) {
    size_t index = std::min<size_t>(std::max(p.section, 0), sections.size() - 1);
    writer.Para(sections[index], p);
  }
  return Save(xml);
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
