/*
 * IniDocument keeps the settings text as raw bytes and reads or writes one value at a time by
 * editing those bytes in place, so comments, blank lines, the byte-order mark and the existing
 * line ends stay as they were. Each read and write calls locate, which walks the lines with
 * LineCursor. It finds the first section whose name matches ignoring ASCII case, then stops at the
 * next header or at the first matching key. A write then replaces the located value, inserts a key
 * line into the section, or appends a new section at the end.
 */
#include "core/ini_document.h"

#include "core/number_text.h"

#include <cstddef>
#include <utility>

namespace rechenfest {

namespace {

// Only space and tab count as blanks, so a lone CR left in a line's content is never trimmed away.
bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

bool isBlankLine(std::string_view content) {
    return trimBlanks(content).empty();
}

// Only ASCII letters fold, so names compare the same under any locale and bytes above 127 must
// match exactly.
char foldCase(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (foldCase(a[i]) != foldCase(b[i])) {
            return false;
        }
    }
    return true;
}

// Some editors put a UTF-8 byte-order mark first; it belongs to no line and stays where it is.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::size_t bodyStart(std::string_view text) {
    return text.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
}

struct Line {
    std::size_t begin = 0;
    std::size_t contentEnd = 0; // a CR right before the LF belongs to the line end
    std::size_t end = 0;        // equals contentEnd only for a last line without a line end
};

// Only `text` and the cursor are kept, so walking a file of many MB allocates nothing.
class LineCursor {
  public:
    explicit LineCursor(std::string_view text) : text_(text), pos_(bodyStart(text)) {}

    // Returns false once the text is used up, so a text ending right after an LF yields no empty
    // last line. Example: "a\r\nb" gives {0,1,3} and then {3,4,4}.
    bool next(Line& line) {
        if (pos_ >= text_.size()) {
            return false;
        }
        line.begin = pos_;
        const std::size_t lf = text_.find('\n', pos_);
        if (lf == std::string_view::npos) {
            line.contentEnd = text_.size();
            line.end = text_.size();
        } else {
            // Checking lf > pos_ keeps an empty line from looking back at a CR that belongs to the
            // line before it.
            line.contentEnd = (lf > pos_ && text_[lf - 1] == '\r') ? lf - 1 : lf;
            line.end = lf + 1;
        }
        pos_ = line.end;
        return true;
    }

  private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

// The last "]" closes the name, as in Wine's reading of these files.
std::optional<std::string_view> sectionName(std::string_view content) {
    // Text after the last "]" is ignored: "[a]b]x" names the section "a]b". A "[" line with no "]"
    // is no header at all.
    const std::string_view rest = trimBlanks(content);
    if (rest.empty() || rest.front() != '[') {
        return std::nullopt;
    }
    const std::size_t close = rest.rfind(']');
    if (close == std::string_view::npos) {
        return std::nullopt;
    }
    return trimBlanks(rest.substr(1, close - 1));
}

struct KeyEntry {
    std::string_view name;
    std::size_t valueBegin = 0; // offsets within the line's content
    std::size_t valueEnd = 0;
};

// The "=" is searched in the untrimmed content so that the offsets stay relative to the line's
// start; the first "=" splits, so a value may hold "=" but a key may not.
std::optional<KeyEntry> keyEntry(std::string_view content) {
    const std::string_view rest = trimBlanks(content);
    if (rest.empty() || rest.front() == ';') {
        return std::nullopt;
    }
    const std::size_t equals = content.find('=');
    if (equals == std::string_view::npos) {
        return std::nullopt;
    }
    KeyEntry entry;
    entry.name = trimBlanks(content.substr(0, equals));
    entry.valueBegin = equals + 1;
    entry.valueEnd = content.size();
    while (entry.valueBegin < entry.valueEnd && isBlank(content[entry.valueBegin])) {
        ++entry.valueBegin;
    }
    while (entry.valueEnd > entry.valueBegin && isBlank(content[entry.valueEnd - 1])) {
        --entry.valueEnd;
    }
    if (entry.valueBegin == entry.valueEnd) {
        // A value written into a blank one belongs right after "=", not behind the blanks.
        entry.valueBegin = entry.valueEnd = equals + 1;
    }
    return entry;
}

struct Location {
    bool sectionFound = false;
    bool keyFound = false;
    std::size_t valueBegin = 0; // trimmed value, quotes included, when keyFound
    std::size_t valueEnd = 0;
    Line lastFilledLine; // of the section, where a missing key goes
};

// Only the first matching section is searched: the next header ends the walk, so a later section
// of the same name is never read or written. lastFilledLine starts at the header, so a key added
// to an empty section goes right below it.
Location locate(std::string_view text, std::string_view section, std::string_view key) {
    Location found;
    LineCursor cursor(text);
    Line line;
    while (cursor.next(line)) {
        const std::string_view content = text.substr(line.begin, line.contentEnd - line.begin);
        if (const auto name = sectionName(content)) {
            if (found.sectionFound) {
                break;
            }
            if (sameName(*name, section)) {
                found.sectionFound = true;
                found.lastFilledLine = line;
            }
            continue;
        }
        if (!found.sectionFound) {
            continue;
        }
        if (!isBlankLine(content)) {
            found.lastFilledLine = line;
        }
        if (const auto entry = keyEntry(content); entry && sameName(entry->name, key)) {
            found.keyFound = true;
            found.valueBegin = line.begin + entry->valueBegin;
            found.valueEnd = line.begin + entry->valueEnd;
            break;
        }
    }
    return found;
}

// The first line end found decides the style; a text with no LF at all gets CRLF.
std::string_view lineEndStyle(std::string_view text) {
    const std::size_t lf = text.find('\n');
    if (lf != std::string_view::npos && (lf == 0 || text[lf - 1] != '\r')) {
        return "\n";
    }
    return "\r\n";
}

// A lone CR ending the last line is part of its content; a bare LF after it would swallow it.
std::string_view closingLineEnd(std::string_view text, std::string_view style) {
    return (!text.empty() && text.back() == '\r') ? std::string_view("\r\n") : style;
}

bool hasOuterBlank(std::string_view name) {
    return !name.empty() && (isBlank(name.front()) || isBlank(name.back()));
}

bool canHoldSection(std::string_view name) {
    return name.find_first_of("\r\n") == std::string_view::npos && !hasOuterBlank(name);
}

// Names that would be read back as something else are refused: a leading ";" would make a comment,
// a leading "[" a header, and an "=" would split the key.
bool canHoldKey(std::string_view name) {
    if (name.find_first_of("\r\n=") != std::string_view::npos || hasOuterBlank(name)) {
        return false;
    }
    return name.empty() || (name.front() != ';' && name.front() != '[');
}

} // namespace

IniDocument::IniDocument(std::string bytes) : bytes_(std::move(bytes)) {}

// A value wrapped in a matching pair of double or single quotes loses that one pair; mismatched
// quotes are kept.
std::optional<std::string> IniDocument::readString(std::string_view section,
                                                   std::string_view key) const {
    const Location found = locate(bytes_, section, key);
    if (!found.keyFound) {
        return std::nullopt;
    }
    std::string_view value =
        std::string_view(bytes_).substr(found.valueBegin, found.valueEnd - found.valueBegin);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    return std::string(value);
}

std::int32_t IniDocument::readInteger(std::string_view section, std::string_view key,
                                      std::int32_t fallback) const {
    const std::optional<std::string> value = readString(section, key);
    // A missing key, an empty value and text that textToInt does not accept all give the fallback.
    if (!value || value->empty()) {
        return fallback;
    }
    return textToInt(std::string_view(*value)).value_or(fallback);
}

bool IniDocument::readBool(std::string_view section, std::string_view key, bool fallback) const {
    // Any nonzero integer reads as true; text that is no number gives the fallback.
    return readInteger(section, key, fallback ? 1 : 0) != 0;
}

void IniDocument::writeString(std::string_view section, std::string_view key,
                              std::string_view value) {
    // A name that could not be read back unchanged makes the write do nothing, without any report.
    if (!canHoldSection(section) || !canHoldKey(key)) {
        return;
    }
    std::string cleanValue;
    cleanValue.reserve(value.size());
    // Line breaks are dropped so the value stays on its own line: "a\nb" is stored as "ab".
    for (const char c : value) {
        if (c != '\r' && c != '\n') {
            cleanValue.push_back(c);
        }
    }

    const Location found = locate(bytes_, section, key);
    if (found.keyFound) {
        // The span includes any quotes, so writing y over k = "x" leaves k = y, with the blanks
        // around "=" kept.
        bytes_.replace(found.valueBegin, found.valueEnd - found.valueBegin, cleanValue);
        return;
    }

    const std::string_view style = lineEndStyle(bytes_);
    std::size_t insertAt = bytes_.size();
    std::string added;
    if (found.sectionFound) {
        // Inserting after the last filled line leaves the section's trailing blank lines below the
        // new key.
        insertAt = found.lastFilledLine.end;
        // That line is the file's last one without a line end, so it gets one before the new key
        // is added.
        if (found.lastFilledLine.end == found.lastFilledLine.contentEnd) {
            added += closingLineEnd(std::string_view(bytes_).substr(0, insertAt), style);
        }
    } else {
        // A text that is empty or holds only the byte-order mark gets no line end before the new
        // header.
        if (bytes_.size() > bodyStart(bytes_) && bytes_.back() != '\n') {
            added += closingLineEnd(bytes_, style);
        }
        added += '[';
        added += section;
        added += ']';
        added += style;
    }
    added += key;
    added += '=';
    added += cleanValue;
    added += style;
    bytes_.insert(insertAt, added);
}

// Stored in the decimal form that readInteger parses back through textToInt.
void IniDocument::writeInteger(std::string_view section, std::string_view key, std::int32_t value) {
    writeString(section, key, decimalText(value));
}

void IniDocument::writeBool(std::string_view section, std::string_view key, bool value) {
    writeString(section, key, value ? "1" : "0");
}

} // namespace rechenfest
