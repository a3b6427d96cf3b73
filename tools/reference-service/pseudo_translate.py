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


def translate_line_block(block, drop=(), duplicate=(), move_last=(), upper_headers=False):
    """The reply of the pass-1 endpoint: every [Line-N]: record translated.

    Faults a test may ask for: `drop` leaves lines out, `duplicate` writes a
    line's untranslated text before its translation (a client must keep the
    later), `move_last` moves lines to the end, `upper_headers` writes [LINE-N]:.
    """
    label = "LINE" if upper_headers else "Line"
    records, moved = [], []
    target = None  # where the open record's continuation lines go (None: dropped or none open)
    for line in block.replace("\r\n", "\n").split("\n"):
        m = BLOCK_RECORD.match(line)
        if not m:
            # A line break inside a record's text: translated, kept in its place.
            if target is not None and line.strip():
                target.append(translate_text(line))
            continue
        number = int(m.group(1))
        if number in drop:
            target = None
            continue
        target = moved if number in move_last else records
        if number in duplicate:
            target.append("[%s-%s]: %s" % (label, m.group(1), m.group(2)))
        target.append("[%s-%s]: %s" % (label, m.group(1), translate_text(m.group(2))))
    return "\r\n".join(records + moved)


TAG = re.compile(r"<(/?)([a-zA-Z0-9]+)([^>]*)>")


def _source_char_styles(source_html):
    """The source's plain text and, per character, the open tags (name, tag as written)."""
    chars, styles, stack, pos = [], [], [], 0
    for m in list(TAG.finditer(source_html)) + [None]:
        end = m.start() if m else len(source_html)
        text = html.unescape(source_html[pos:end])
        chars.append(text)
        styles.extend([tuple(stack)] * len(text))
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
    return "".join(chars), styles


def _runs(text):
    """Alternating runs of white space and of other characters, with their offsets."""
    return [(m.start(), m.group(0)) for m in re.finditer(r"\s+|\S+", text)]


def _target_char_styles(locked, source_text, source_styles):
    """The markup of every locked character, taken from its twin in the source.

    Runs (words and the spaces between them) are paired in order, the k-th word
    with the k-th source word; a run of the same length as its twin takes the
    markup character by character, any other run its twin's first character's.
    Extra runs stay plain."""
    source_words = [r for r in _runs(source_text) if not r[1].isspace()]
    source_gaps = [r for r in _runs(source_text) if r[1].isspace()]
    words = gaps = 0
    styles = []
    for _, run in _runs(locked):
        pool, k = (source_gaps, gaps) if run.isspace() else (source_words, words)
        if run.isspace():
            gaps += 1
        else:
            words += 1
        if k >= len(pool):
            styles.extend([()] * len(run))
            continue
        start, twin = pool[k]
        if len(twin) == len(run):
            styles.extend(source_styles[start:start + len(run)])
        else:
            styles.extend([source_styles[start]] * len(run))
    return styles


def strip_html(text):
    return html.unescape(TAG.sub("", text))


def format_pass2(locked, source_html):
    """Carries the source's markup onto the locked text, word for word."""
    source_text, source_styles = _source_char_styles(source_html or "")
    styles = _target_char_styles(locked, source_text, source_styles)
    out, applied, i = [], False, 0
    while i < len(locked):
        j = i
        while j < len(locked) and styles[j] == styles[i]:
            j += 1
        stack = styles[i]
        applied = applied or bool(stack)
        out.append("".join(tag for _, tag in stack) + html.escape(locked[i:j], quote=False)
                   + "".join("</%s>" % name for name, _ in reversed(stack)))
        i = j
    formatted = "".join(out)
    equal = strip_html(formatted) == locked
    return {
        "formattedTranslatedHtml": formatted,
        "appliedAnyFormatting": applied,
        "stripHtmlEqualsLocked": equal,
        "reasonIfFalse": "" if applied and equal else ("no_source_formatting" if equal else "strip_mismatch"),
    }


def change_one_character(formatted):
    """The reply with one text character changed: the first space outside tags
    becomes a no-break space, else the first text character outside tags and
    entities becomes "#" (or "*")."""
    pieces = re.split(r"(<[^>]*>)", formatted)
    for want_space in (True, False):
        for n in range(0, len(pieces), 2):
            for m in re.finditer(r"&[#\w]+;|.", pieces[n], re.DOTALL):
                ch = m.group(0)
                if len(ch) > 1 or (want_space and ch != " "):
                    continue
                swap = "\u00a0" if want_space else ("*" if ch == "#" else "#")
                pieces[n] = pieces[n][:m.start()] + swap + pieces[n][m.end():]
                return "".join(pieces)
    return formatted + "#"


def break_html(formatted):
    """The reply made unparsable: a tag that never closes."""
    return formatted + "<b"
