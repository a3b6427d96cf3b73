// Comparing two HWPML texts as XML trees: same elements in the same order, same
// attribute sets (order ignored), same text; indentation between elements is not
// part of the tree.
#pragma once

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <pugixml.hpp>

#include "dochost/hwpml.h"  // DecodeXmlBytes

namespace dochost_test {

// The first difference between the trees at `a` and `b`, or "" when equal.
inline std::string TreeDifference(pugi::xml_node a, pugi::xml_node b, const std::string& path = "") {
  std::string here = path + "/" + a.name();
  if (a.type() != b.type()) return here + ": node types differ";
  if (std::string(a.name()) != b.name()) return here + ": element " + b.name() + " instead";
  if (std::string(a.value()) != b.value()) return here + ": text '" + a.value() + "' vs '" + b.value() + "'";
  std::vector<std::pair<std::string, std::string>> aa, ba;
  for (auto x : a.attributes()) aa.emplace_back(x.name(), x.value());
  for (auto x : b.attributes()) ba.emplace_back(x.name(), x.value());
  std::sort(aa.begin(), aa.end());
  std::sort(ba.begin(), ba.end());
  if (aa != ba) return here + ": attributes differ";
  pugi::xml_node ca = a.first_child(), cb = b.first_child();
  int index = 0;
  for (; ca && cb; ca = ca.next_sibling(), cb = cb.next_sibling(), ++index) {
    std::string d = TreeDifference(ca, cb, here + "[" + std::to_string(index) + "]");
    if (!d.empty()) return d;
  }
  if (ca || cb) return here + ": child counts differ";
  return "";
}

inline std::string TreeDifference(const std::string& a, const std::string& b) {
  pugi::xml_document da, db;
  std::string ta = dochost::DecodeXmlBytes(a), tb = dochost::DecodeXmlBytes(b);
  const unsigned options = pugi::parse_default | pugi::parse_ws_pcdata_single;
  if (!da.load_buffer(ta.data(), ta.size(), options)) return "first does not parse";
  if (!db.load_buffer(tb.data(), tb.size(), options)) return "second does not parse";
  return TreeDifference(da.document_element(), db.document_element());
}

}  // namespace dochost_test
