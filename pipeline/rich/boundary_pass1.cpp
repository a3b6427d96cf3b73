#include "pipeline/rich/boundary_pass1.h"

#include "hwp/text_normalize.h"
#include "pipeline/line/line_text.h"

BoundaryPass1 TrimBoundaryPass1(const BoundaryTrim& trim, int line, std::u16string_view visible) {
  BoundaryPass1 result;
  const bool cutsPrefix = trim.hasPrefix && line == trim.firstLine;
  const bool cutsSuffix = trim.hasSuffix && line == trim.lastLine;
  result.applies = cutsPrefix || cutsSuffix;
  if (!result.applies) return result;
  const std::u16string norm = NormalizeForCompare(visible);
  const size_t head = cutsPrefix ? trim.prefix.size() : 0;
  const size_t tail = cutsSuffix ? trim.suffix.size() : 0;
  if (head + tail >= norm.size()) return result;
  result.text = std::u16string(TrimWhiteSpace(std::u16string_view(norm).substr(head, norm.size() - head - tail)));
  return result;
}
