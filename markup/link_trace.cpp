#include "markup/link_trace.h"

#include <algorithm>

#include "common/text.h"
#include "diag/run_trace.h"
#include "markup/hwpml_normalize.h"

namespace {

constexpr char16_t kOpenLink[] = u"[[LINK:";
constexpr char16_t kCloseLink[] = u"[[/LINK]]";
constexpr size_t kOpenLength = 7, kCloseLength = 9;
constexpr size_t kLinkListLimit = 8;
constexpr size_t kSpanSummaryLimit = 24;
constexpr int kSectionLimit = 6;
constexpr size_t kSectionFieldLimit = 96;
constexpr size_t kContextLimit = 180;
constexpr size_t kContextMargin = 48;
constexpr size_t kContextNoClose = 144;

// The trace's shortening: the first `limit` characters and a note of the rest.
std::u16string Shorten(std::u16string_view text, size_t limit) {
  if (text.size() <= limit) return std::u16string(text);
  return std::u16string(text.substr(0, limit)) +
         Format16(u"... [truncated %d chars]", static_cast<int>(text.size() - limit));
}

const char16_t* KindName(int32_t kind) {
  switch (kind) {
    case kSemanticSup: return u"SUP";
    case kSemanticSub: return u"SUB";
    case kSemanticLink: return u"LINK";
    case kSemanticTab: return u"TAB";
    case kSemanticBr: return u"BR";
    default: return u"?";
  }
}

int CountOccurrences(std::u16string_view text, std::u16string_view what) {
  int n = 0;
  for (size_t p = text.find(what); p != std::u16string_view::npos; p = text.find(what, p + what.size())) ++n;
  return n;
}

struct LinkSection {
  size_t open;       // start of "[[LINK:"
  size_t openEnd;    // after its "]]"
  size_t close;      // start of "[[/LINK]]", npos when missing
};

// The next complete open token at or after `from`.
bool NextSection(std::u16string_view t, size_t from, LinkSection& s) {
  s.open = t.find(kOpenLink, from);
  if (s.open == std::u16string_view::npos) return false;
  const size_t end = t.find(u"]]", s.open + kOpenLength);
  if (end == std::u16string_view::npos) return false;
  s.openEnd = end + 2;
  s.close = t.find(kCloseLink, s.openEnd);
  return true;
}

size_t AfterSection(const LinkSection& s, std::u16string_view t) {
  return s.close == std::u16string_view::npos ? t.size() : s.close + kCloseLength;
}

}  // namespace

std::u16string LinkListSummary(const std::vector<HwpmlHyperlinkRun>& runs) {
  std::u16string out;
  for (size_t i = 0; i < runs.size() && i < kLinkListLimit; ++i) {
    if (i) out += u' ';
    out += Format16(u"[%d,%d):%s", runs[i].start, runs[i].end, NormalizeLinkTarget(runs[i].target).c_str());
  }
  if (runs.size() > kLinkListLimit) out += u" ...";
  return out;
}

std::u16string SemanticSpanSummary(const std::vector<SemanticSpan>& spans) {
  std::u16string out;
  const size_t shown = std::min(spans.size(), kSpanSummaryLimit);
  for (size_t i = 0; i < shown; ++i) {
    const SemanticSpan& s = spans[i];
    if (i) out += u' ';
    out += s.kind == kSemanticLink ? Format16(u"%s[%d,%d):%s", KindName(s.kind), s.start, s.end, s.url.c_str())
                                   : Format16(u"%s[%d,%d)", KindName(s.kind), s.start, s.end);
  }
  if (spans.size() > shown) out += Format16(u" ...(+%d)", static_cast<int>(spans.size() - shown));
  return out;
}

std::u16string LinkSectionPreview(std::u16string_view t) {
  std::u16string out;
  LinkSection s;
  size_t from = 0;
  for (int n = 0; NextSection(t, from, s); ++n) {
    if (n == kSectionLimit) {
      out += u" | ...";
      break;
    }
    const std::u16string_view url = t.substr(s.open + kOpenLength, s.openEnd - 2 - (s.open + kOpenLength));
    const size_t textEnd = s.close == std::u16string_view::npos ? t.size() : s.close;
    if (n) out += u" | ";
    out += u"url=" + Shorten(url, kSectionFieldLimit) + u" text=" +
           Shorten(t.substr(s.openEnd, textEnd - s.openEnd), kSectionFieldLimit);
    from = AfterSection(s, t);
  }
  return out;
}

std::u16string LinkContextPreview(std::u16string_view t) {
  std::u16string out;
  LinkSection s;
  size_t from = 0;
  for (int n = 0; NextSection(t, from, s); ++n) {
    if (n == kSectionLimit) {
      out += u" | ...";
      break;
    }
    const size_t begin = s.open > kContextMargin ? s.open - kContextMargin : 0;
    const size_t end = std::min(t.size(), s.close == std::u16string_view::npos ? s.openEnd + kContextNoClose
                                                                              : s.close + kCloseLength + kContextMargin);
    if (n) out += u" | ";
    out += Shorten(t.substr(begin, end - begin), kContextLimit);
    from = AfterSection(s, t);
  }
  return out;
}

void RecordLinkTokenStats(UnitTraceWriter& writer, int line, std::u16string_view prefix, std::u16string_view text) {
  if (prefix.empty()) return;
  const std::u16string p(prefix), key = RunTrace::UnitKey(line);
  const int opens = CountOccurrences(text, kOpenLink), closes = CountOccurrences(text, kCloseLink);
  writer.WriteDword(key, Format16(u"%sLinkTokenOpenCount", p.c_str()), static_cast<uint32_t>(opens));
  writer.WriteDword(key, Format16(u"%sLinkTokenCloseCount", p.c_str()), static_cast<uint32_t>(closes));
  writer.WriteDword(key, Format16(u"%sLinkTokenBalanced", p.c_str()), opens == closes ? 1u : 0u);
  const std::u16string preview = LinkSectionPreview(text);
  if (!preview.empty() && writer.ContentCaptureOn())
    writer.WriteText(key, Format16(u"%sLinkTokenPreview", p.c_str()), preview);
}
