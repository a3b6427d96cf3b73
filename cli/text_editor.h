// Editing a text in the user's editor, as terminal tools do: $VISUAL, then $EDITOR,
// then vi, on a private temporary file that is removed afterwards.
#pragma once

#include <string>

struct EditorResult {
  bool ok = false;    // the editor exited with status 0 and the file could be read back
  std::string text;   // the file's bytes after the editor (ok only)
  std::string error;  // why not ok, for example "editor 'vi' exited with status 1"
};

// The editor command line in effect: $VISUAL, else $EDITOR, else "vi".
std::string ChosenEditor();
// Writes `text` to a new temporary file whose name ends in `suffix`, runs the editor
// on it with the terminal of this process, and reads the file back.
EditorResult EditText(const std::string& text, const std::string& suffix);

// Line breaks between the stored form ("\r\n") and a file for the editor ("\n").
std::string ToEditorLines(const std::string& stored);
std::string FromEditorLines(const std::string& edited);
