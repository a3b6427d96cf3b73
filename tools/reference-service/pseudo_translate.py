"""Deterministic stand-in translation used by the reference service.

The text changes visibly (ASCII letters are rotated by 13, other words are
wrapped in guillemets) while the structure a client relies on stays intact:
Line-N records, [Line-N]: blocks, {{placeholders}} and [[tokens]].
"""
import html
import re

PROTECTED = re.compile(r"(\{\{[^{}]*\}\}|\[\[.*?\]\])")
WORD = re.compile(r"\S+")
RAW_RECORD = re.compile(r"^\s*Line-(\d+):[ \t]?(.*?)\s*$")
BLOCK_RECORD = re.compile(r"^\s*\[Line-(\d+)\]:[ \t]?(.*?)\s*$", re.IGNORECASE)


def _rot13(ch):
    if "a" <= ch <= "z":
        return chr((ord(ch) - 97 + 13) % 26 + 97)
    if "A" <= ch <= "Z":
        return chr((ord(ch) - 65 + 13) % 26 + 65)
    return ch


def _word(word):
    changed = "".join(_rot13(c) for c in word)
    if changed == word and any(c.isalpha() for c in word):
        return "\u00ab" + word + "\u00bb"
    return changed


def translate_text(text):
    """Pseudo-translates one line, keeping protected tokens byte for byte."""
    parts = PROTECTED.split(text)
    out = []
    for i, part in enumerate(parts):
        out.append(part if i % 2 else WORD.sub(lambda m: _word(m.group(0)), part))
    return "".join(out)


def translate_raw_prompt(prompt, drop=()):
    """The reply of the raw endpoint: one Line-N record per Line-N record of the prompt."""
    records = []
    for line in prompt.replace("\r\n", "\n").split("\n"):
        m = RAW_RECORD.match(line)
        if m and int(m.group(1)) not in drop:
            records.append("Line-%s: %s" % (m.group(1), translate_text(m.group(2))))
    if records:
        return "\r\n".join(records)
    # A prompt without records (a snippet): translate the text after the
    # selected-text marker, else its last paragraph.
    marker = "\nSELECTED_TEXT:\n"
    flat = prompt.replace("\r\n", "\n")
    if marker in flat:
        return translate_text(flat.rsplit(marker, 1)[1].strip())
    paragraphs = [p for p in flat.split("\n\n") if p.strip()]
    return translate_text(paragraphs[-1].strip()) if paragraphs else ""


def translate_line_block(block, drop=()):
    """The reply of the pass-1 endpoint: every [Line-N]: record translated."""
    records = []
    for line in block.replace("\r\n", "\n").split("\n"):
        m = BLOCK_RECORD.match(line)
        if m and int(m.group(1)) not in drop:
            records.append("[Line-%s]: %s" % (m.group(1), translate_text(m.group(2))))
    return "\r\n".join(records)


TAG = re.compile(r"<(/?)([a-zA-Z0-9]+)([^>]*)>")


def _source_word_styles(source_html):
    """The list of open tags (as written) active on each word of the source HTML."""
    styles, stack, pos = [], [], 0
    for m in list(TAG.finditer(source_html)) + [None]:
        end = m.start() if m else len(source_html)
        text = html.unescape(source_html[pos:end])
        styles.extend([list(stack)] * len(WORD.findall(text)))
        if m is None:
            break
        closing, name = m.group(1), m.group(2).lower()
        if name == "br":
            pass
        elif closing:
            for k in range(len(stack) - 1, -1, -1):
                if stack[k][0] == name:
                    del stack[k]
                    break
        else:
            stack.append((name, m.group(0)))
        pos = m.end()
    return styles


def strip_html(text):
    return html.unescape(TAG.sub("", text))


def format_pass2(locked, source_html):
    """Carries the source's per-word styles onto the locked text, word-aligned."""
    styles = _source_word_styles(source_html or "")
    pieces = re.split(r"(\s+)", locked)
    words = [p for p in pieces if p and not p.isspace()]
    out, applied, index = [], False, 0
    for piece in pieces:
        if not piece:
            continue
        escaped = html.escape(piece, quote=False)
        if piece.isspace() or not styles:
            out.append(escaped)
            continue
        src = styles[min(len(styles) - 1, index * len(styles) // max(1, len(words)))]
        index += 1
        opened = "".join(tag for _, tag in src)
        closed = "".join("</%s>" % name for name, _ in reversed(src))
        applied = applied or bool(src)
        out.append(opened + escaped + closed)
    formatted = "".join(out)
    equal = strip_html(formatted) == locked
    return {
        "formattedTranslatedHtml": formatted,
        "appliedAnyFormatting": applied,
        "stripHtmlEqualsLocked": equal,
        "reasonIfFalse": "" if applied and equal else ("no_source_formatting" if equal else "strip_mismatch"),
    }
