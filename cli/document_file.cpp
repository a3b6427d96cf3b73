/*
 * Connects the document commands to disk. LoadDocumentFile loads a path into a DocumentHost and
 * names the document after the path and its base name. OutputPathFor picks where the result goes.
 * SaveDocumentFile passes the host's saved bytes to WriteOutputFile, so the output gets the same
 * treatment of standard output, links, devices and regular files as any other output.
 */
#include "cli/document_file.h"

#include "cli/output_file.h"
#include "common/text.h"

namespace {

std::string BaseName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool LoadDocumentFile(dochost::DocumentHost& host, const std::string& path, std::string& error) {
  std::string why;
  if (!host.LoadFile(path, &why)) {
    error = "cannot load '" + path + "': " + why;
    return false;
  }
  host.SetIdentity(Utf8ToUtf16(path), Utf8ToUtf16(BaseName(path)));
  return true;
}

std::string OutputPathFor(const std::string& input, const std::string& explicitOutput, const std::string& suffix) {
  if (!explicitOutput.empty()) return explicitOutput;
  const size_t slash = input.find_last_of('/');
  const size_t dot = input.find_last_of('.');
  // A dot counts only when it comes after the last slash and not directly after it.
  // 'dir.v2/report' and 'dir/.hidden' get suffix plus '.hml' appended, while 'a/b.x' becomes 'a/b'
  // + suffix + '.x'.
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
  if (!hasExtension) return input + suffix + ".hml";
  return input.substr(0, dot) + suffix + input.substr(dot);
}

bool SaveDocumentFile(const dochost::DocumentHost& host, const std::string& path, std::string& error) {
  return WriteOutputFile(path, host.SaveFileBytes(), error);  // in the encoding the document declares
}
