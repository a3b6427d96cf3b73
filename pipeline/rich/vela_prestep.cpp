#include "pipeline/rich/vela_prestep.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <set>

#include "addin/runtime_stamp.h"
#include "hwp/text_normalize.h"
#include "service/session.h"
#include "settings/settings.h"
#include "ui/language_list.h"
#include "ui/ui.h"

namespace {

constexpr char16_t kVelaTitle[] = u"Vela Translate";
constexpr char16_t kNetworkProblem[] = u"Unable to validate your Lumora session due to a network issue.";
constexpr char16_t kNoDocument[] = u"No active document is available for Vela Translate.";

// Member identifiers of the host's documents collection and document.
constexpr DispId kDocuments = 20002;       // on HwpObject
constexpr DispId kActiveDocument = 13;     // on the collection
constexpr DispId kDocumentText = 3;        // the document's identifying text
constexpr DispId kDocumentPathText = 2;    // its full file name
constexpr char16_t kDocumentName[] = u"Name";

constexpr int kSessionSignedIn = 0;
constexpr int kSessionSignInNeeded = 1;

// Folds the letters of the common cased scripts to lower case, so keys that differ
// only in case (a file name typed two ways) are one document.
char16_t FoldCase(char16_t c) {
  if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c + 0x20);
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<char16_t>(c + 0x20);  // Latin-1
  if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return static_cast<char16_t>(c + 0x20);  // Greek
  if (c >= 0x410 && c <= 0x42F) return static_cast<char16_t>(c + 0x20);  // Cyrillic
  if (c >= 0x400 && c <= 0x40F) return static_cast<char16_t>(c + 0x50);
  if (c >= 0xFF21 && c <= 0xFF3A) return static_cast<char16_t>(c + 0x20);  // full-width Latin
  return c;
}

std::u16string FoldedKey(std::u16string_view key) {
  std::u16string folded(key);
  std::transform(folded.begin(), folded.end(), folded.begin(), FoldCase);
  return folded;
}

struct ConfirmedDocuments {
  std::mutex mutex;
  std::set<std::u16string> keys;
};

ConfirmedDocuments& Confirmed() {
  static ConfirmedDocuments* documents = new ConfirmedDocuments;  // lives as long as the module
  return *documents;
}

std::u16string TextOf(HResult hr, const Variant& result) {
  if (!Succeeded(hr)) return {};
  const Variant& v = result.Deref();
  return v.type == VarType::Bstr ? Trim16(v.text) : std::u16string();
}

std::u16string PropertyText(DispatchObject* object, DispId id) {
  Variant result;
  return TextOf(object->Invoke(id, InvokeKind::PropertyGet, {}, &result), result);
}

std::u16string FileNamePart(std::u16string_view path) {
  const size_t slash = path.find_last_of(u"\\/");
  return Trim16(slash == std::u16string_view::npos ? path : path.substr(slash + 1));
}

DispatchPtr ActiveDocument(CHwpObject& hwp) {
  Variant documents;
  DispatchPtr collection = ObjectFromResult(hwp.InvokeId(kDocuments, InvokeKind::PropertyGet, {}, &documents), documents);
  if (!collection) return {};
  Variant active;
  return ObjectFromResult(collection->Invoke(kActiveDocument, InvokeKind::PropertyGet, {}, &active), active);
}

// Sign-in needed: the settings dialog over freshly loaded settings, saved on OK.
void OfferSignIn() {
  LogRuntimeStampOnce();
  OpenAISettings settings = LoadSettings();
  if (Ui().RunSettingsDialog(settings)) SaveSettings(settings);
}

bool SessionUsable() {
  OpenAISettings settings = LoadSettings();
  const SessionStatus status = CheckSession(settings);
  if (status.state == kSessionSignedIn) return true;
  if (status.state == kSessionSignInNeeded) {
    OfferSignIn();
    return false;
  }
  ShowMessageBox(kVelaTitle, status.message.empty() ? std::u16string(kNetworkProblem) : status.message,
                 MessageIcon::Error);
  return false;
}

// The target language dialog over the stored choice; the answer saved on OK.
bool ConfirmTargetLanguage() {
  OpenAISettings settings = LoadSettings();
  std::u16string language = settings.targetLanguage;
  if (!Ui().RunTargetLanguageDialog(language)) return false;
  settings.targetLanguage = NormalizeLanguageName(language);
  SaveSettings(settings);
  return true;
}

}  // namespace

std::u16string ActiveDocumentKey(CHwpObject& hwp) {
  DispatchPtr document = ActiveDocument(hwp);
  if (!document) return {};
  std::u16string key = PropertyText(document.get(), kDocumentText);
  if (!key.empty()) return key;
  Variant name;
  key = TextOf(CallMember(document.get(), kDocumentName, InvokeKind::PropertyGet, {}, &name), name);
  if (!key.empty()) return key;
  return FileNamePart(PropertyText(document.get(), kDocumentPathText));
}

bool IsConfirmedDocument(std::u16string_view key) {
  ConfirmedDocuments& documents = Confirmed();
  std::lock_guard<std::mutex> lock(documents.mutex);
  return documents.keys.count(FoldedKey(key)) != 0;
}

void AddConfirmedDocument(std::u16string_view key) {
  ConfirmedDocuments& documents = Confirmed();
  std::lock_guard<std::mutex> lock(documents.mutex);
  documents.keys.insert(FoldedKey(key));
}

void ResetConfirmedDocumentsForTesting() {
  ConfirmedDocuments& documents = Confirmed();
  std::lock_guard<std::mutex> lock(documents.mutex);
  documents.keys.clear();
}

bool RunVelaPreStep(CHwpObject& hwp) {
  if (!SessionUsable()) return false;
  const std::u16string key = ActiveDocumentKey(hwp);
  if (key.empty()) {
    ShowMessageBox(kVelaTitle, kNoDocument, MessageIcon::Information);
    return false;
  }
  if (IsConfirmedDocument(key)) return true;
  if (!ConfirmTargetLanguage()) return false;
  AddConfirmedDocument(key);
  return true;
}
