// Helpers for the markup tests: fixture documents and compact run summaries.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include "common/text.h"
#include "markup/hwpml_model.h"

namespace markup_test {

// Files written by the word processor itself (tests/fixtures/real, Unlicense).
inline constexpr char kSamplesDir[] = LUMORA_SOURCE_DIR "/tests/fixtures/real/";

// A whole HWPML document around the given BODY > SECTION content (UTF-8).
inline std::u16string Doc(const std::string& content) {
  return Utf8ToUtf16("<?xml version=\"1.0\" encoding=\"UTF-8\"?><HWPML Version=\"2.91\"><HEAD/><BODY><SECTION>" +
                     content + "</SECTION></BODY></HWPML>");
}

// A real sample file as UTF-16; empty when the samples are not present.
inline std::u16string ReadSample(const std::string& name) {
  std::ifstream in(std::string(kSamplesDir) + name, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return Utf8ToUtf16(buffer.str());
}

// Compact summaries of run lists for table-driven checks.
inline std::string U8(const std::u16string& text) { return Utf16ToUtf8(text); }

inline std::string RunsText(const HwpmlParseResult& r) {
  std::string out;
  for (const auto& run : r.runRefs)
    out += (out.empty() ? "" : " ") + ("[" + std::to_string(run.start) + "," + std::to_string(run.end) + "):" +
                                       std::to_string(run.charPrId));
  return out;
}

inline std::string PensText(const HwpmlParseResult& r) {
  std::string out;
  for (const auto& run : r.markpenRuns)
    out += (out.empty() ? "" : " ") +
           ("[" + std::to_string(run.start) + "," + std::to_string(run.end) + "):" + U8(run.color));
  return out;
}

inline std::string LinksText(const HwpmlParseResult& r) {
  std::string out;
  for (const auto& run : r.hyperlinkRuns)
    out += (out.empty() ? "" : " ") +
           ("[" + std::to_string(run.start) + "," + std::to_string(run.end) + "):" + U8(run.target));
  return out;
}

}  // namespace markup_test
