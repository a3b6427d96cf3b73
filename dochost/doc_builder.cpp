#include "dochost/doc_builder.h"

#include <pugixml.hpp>

namespace dochost {
namespace {

Item Mark(ItemKind kind, int32_t shape, XmlAttrs attrs = {}) {
  Item it;
  it.kind = kind;
  it.charShape = shape;
  it.attrs = std::move(attrs);
  return it;
}

int32_t NewList(Document& doc, int32_t parentList, int32_t parentPara, int32_t row, int32_t col) {
  ParaList l;
  l.parentList = parentList;
  l.parentPara = parentPara;
  l.row = row;
  l.col = col;
  doc.lists.push_back(std::move(l));
  return static_cast<int32_t>(doc.lists.size()) - 1;
}

}  // namespace

Document MakeDocument(const std::vector<std::u16string>& paragraphs) {
  Document doc;
  for (const auto& text : paragraphs) AddParagraph(doc, 0, text);
  if (paragraphs.empty()) AddParagraph(doc, 0);
  return doc;
}

int32_t AddParagraph(Document& doc, int32_t list, std::u16string_view text, int32_t shape) {
  Paragraph p;
  p.attrs = {{"ParaShape", "0"}, {"Style", "0"}};
  if (!text.empty()) AppendText(p, text, shape, true);
  doc.lists[list].paras.push_back(std::move(p));
  return static_cast<int32_t>(doc.lists[list].paras.size()) - 1;
}

void AppendLink(Paragraph& p, std::u16string_view text, const std::string& command, int32_t shape) {
  p.items.push_back(Mark(ItemKind::FieldBegin, shape,
                         {{"Type", "Hyperlink"}, {"Name", ""}, {"Editable", "false"}, {"Dirty", "false"},
                          {"Property", "0"}, {"Command", command}}));
  AppendText(p, text, shape);
  p.items.push_back(Mark(ItemKind::FieldEnd, shape, {{"Type", "Hyperlink"}, {"Editable", "false"}}));
}

void AppendMarkPen(Paragraph& p, std::u16string_view text, uint32_t color, int32_t shape) {
  p.items.push_back(Mark(ItemKind::MarkPenBegin, shape, {{"Color", std::to_string(color)}}));
  AppendText(p, text, shape);
  p.items.push_back(Mark(ItemKind::MarkPenEnd, shape));
}

void AppendTab(Paragraph& p, int32_t shape) { p.items.push_back(Mark(ItemKind::Tab, shape)); }
void AppendLineBreak(Paragraph& p, int32_t shape) { p.items.push_back(Mark(ItemKind::LineBreak, shape)); }

std::vector<int32_t> AppendTable(Document& doc, int32_t list, int32_t para,
                                 const std::vector<std::vector<std::u16string>>& cells) {
  auto control = std::make_shared<Control>();
  control->tag = "TABLE";
  control->xml = std::make_shared<pugi::xml_document>();
  pugi::xml_node table = control->xml->append_child("TABLE");
  size_t cols = 0;
  for (const auto& row : cells) cols = std::max(cols, row.size());
  table.append_attribute("RowCount").set_value(cells.size());
  table.append_attribute("ColCount").set_value(cols);
  for (size_t r = 0; r < cells.size(); ++r) {
    pugi::xml_node row = table.append_child("ROW");
    for (size_t c = 0; c < cells[r].size(); ++c) {
      pugi::xml_node cell = row.append_child("CELL");
      cell.append_attribute("ColAddr").set_value(c);
      cell.append_attribute("RowAddr").set_value(r);
      cell.append_attribute("ColSpan").set_value(1);
      cell.append_attribute("RowSpan").set_value(1);
      cell.append_child("PARALIST").append_attribute("LineWrap").set_value("Break");
      int32_t id = NewList(doc, list, para, static_cast<int32_t>(r), static_cast<int32_t>(c));
      AddParagraph(doc, id, cells[r][c]);
      control->lists.push_back(id);
    }
  }
  Item it;
  it.kind = ItemKind::Control;
  it.control = control;
  doc.lists[list].paras[para].items.push_back(std::move(it));
  return control->lists;
}

int32_t AppendTextBox(Document& doc, int32_t list, int32_t para, const std::vector<std::u16string>& texts) {
  auto control = std::make_shared<Control>();
  control->tag = "RECTANGLE";
  control->xml = std::make_shared<pugi::xml_document>();
  pugi::xml_node box = control->xml->append_child("RECTANGLE");
  box.append_attribute("Ratio").set_value(0);
  box.append_child("SHAPEOBJECT").append_attribute("TextFlow").set_value("BothSides");
  box.append_child("DRAWINGOBJECT").append_child("DRAWTEXT").append_child("PARALIST");
  int32_t id = NewList(doc, list, para, -1, -1);
  for (const auto& t : texts) AddParagraph(doc, id, t);
  control->lists.push_back(id);
  Item it;
  it.kind = ItemKind::Control;
  it.control = control;
  doc.lists[list].paras[para].items.push_back(std::move(it));
  return id;
}

}  // namespace dochost
