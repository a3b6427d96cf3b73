// The repository's demo document (samples/demo.hml) and what the tests expect of
// it: its numbered lines before and after the reference service's translation.
#pragma once

#include <string>

namespace lumora_test {

inline constexpr char kDemoAccountEmail[] = "user@example.com";
inline constexpr char kDemoAccountPassword[] = "correct-horse-battery";

// The demo document as a path this process can open.
inline std::string DemoDocumentPath() {
#ifdef _WIN32
  return "Z:" LUMORA_SOURCE_DIR "/samples/demo.hml";
#else
  return LUMORA_SOURCE_DIR "/samples/demo.hml";
#endif
}

// `lumora lines` of the demo document (line feeds in place of CR LF).
inline constexpr char kDemoLines[] =
    "[Page 1]\n"
    "Line-1: 분기 보고서: Lumora 번역 데모\n"
    "Line-2: 이 문서는 Lumora 번역기를 보여 주기 위한 예제입니다. It mixes Korean and English.\n"
    "Line-3: 핵심 결과: 매출이 20% 증가했습니다.\n"
    "Line-4: 자세한 내용은 프로젝트 사이트에서 확인하세요.\n"
    "Line-5: 지역별 결과\n"
    "Line-6: 지역 (Region)\n"
    "Line-7: 매출 (Sales)\n"
    "Line-8: 서울 Seoul\n"
    "Line-9: 120억 원\n"
    "Line-10: 부산 Busan\n"
    "Line-11: 95억 원\n"
    "Line-12: 다음 회의는 3월 4일에 열립니다.\n"
    "Line-13: 문의: team@example.com\n";

// The same after a whole-document translation by the reference service.
inline constexpr char kDemoLinesTranslated[] =
    "[Page 1]\n"
    "Line-1: «분기» «보고서:» Yhzben «번역» «데모»\n"
    "Line-2: «이» «문서는» Yhzben «번역기를» «보여» «주기» «위한» «예제입니다.» Vg zvkrf Xberna naq Ratyvfu.\n"
    "Line-3: «핵심» «결과:» «매출이» 20% «증가했습니다.»\n"
    "Line-4: «자세한» «내용은» «프로젝트» «사이트에서» «확인하세요.»\n"
    "Line-5: «지역별» «결과»\n"
    "Line-6: «지역» (Ertvba)\n"
    "Line-7: «매출» (Fnyrf)\n"
    "Line-8: «서울» Frbhy\n"
    "Line-9: «120억» «원»\n"
    "Line-10: «부산» Ohfna\n"
    "Line-11: «95억» «원»\n"
    "Line-12: «다음» «회의는» «3월» «4일에» «열립니다.»\n"
    "Line-13: «문의:» grnz@rknzcyr.pbz\n";

}  // namespace lumora_test
