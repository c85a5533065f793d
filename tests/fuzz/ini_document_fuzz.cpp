// Feeds arbitrary bytes to IniDocument as a settings file, writes the program's entries (and one
// entry named by the input) and checks the result against a plain line-by-line model of the file.

#include "drill/number_text.h"
#include "settings/ini_document.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using rechenfest::IniDocument;

void require(bool holds) {
    if (!holds) {
        __builtin_trap();
    }
}

std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool sameName(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; };
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

struct ModelLine {
    std::string_view content;
    std::string_view end; // "", "\n" or "\r\n"
};

std::vector<ModelLine> splitLines(std::string_view text) {
    std::vector<ModelLine> lines;
    while (!text.empty()) {
        const std::size_t lf = text.find('\n');
        if (lf == std::string_view::npos) {
            lines.push_back({text, {}});
            break;
        }
        const std::size_t endLength = (lf > 0 && text[lf - 1] == '\r') ? 2 : 1;
        lines.push_back({text.substr(0, lf + 1 - endLength), text.substr(lf + 1 - endLength,
                                                                          endLength)});
        text.remove_prefix(lf + 1);
    }
    return lines;
}

std::optional<std::string_view> headerName(std::string_view content) {
    const std::string_view text = trimmed(content);
    const std::size_t close = text.find_last_of(']');
    if (text.empty() || text[0] != '[' || close == std::string_view::npos) {
        return std::nullopt;
    }
    return trimmed(text.substr(1, close - 1));
}

struct ModelEntry {
    std::string_view name;
    std::string_view rawValue; // trimmed, quotes still on
    std::size_t valueOffset;   // within the content; right after "=" when the value is blank
};

std::optional<ModelEntry> entryOf(std::string_view content) {
    const std::string_view text = trimmed(content);
    const std::size_t equals = content.find('=');
    if (text.empty() || text[0] == ';' || equals == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view after = content.substr(equals + 1);
    const std::string_view value = trimmed(after);
    const std::size_t offset =
        value.empty() ? equals + 1 : equals + 1 + after.find_first_not_of(" \t");
    return ModelEntry{trimmed(content.substr(0, equals)), value, offset};
}

struct Found {
    std::optional<std::size_t> header; // line index of the first matching section
    std::optional<std::size_t> entry;  // line index of its first matching key
    ModelEntry value{};
};

Found find(const std::vector<ModelLine>& lines, std::string_view section, std::string_view key) {
    Found found;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (const auto name = headerName(lines[i].content)) {
            if (found.header) {
                break;
            }
            if (sameName(*name, section)) {
                found.header = i;
            }
        } else if (found.header) {
            const auto entry = entryOf(lines[i].content);
            if (entry && sameName(entry->name, key)) {
                found.entry = i;
                found.value = *entry;
                break;
            }
        }
    }
    return found;
}

std::optional<std::string> modelRead(std::string_view text, std::string_view section,
                                     std::string_view key) {
    const auto lines = splitLines(text);
    const Found found = find(lines, section, key);
    if (!found.entry) {
        return std::nullopt;
    }
    std::string_view value = found.value.rawValue;
    if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0]) {
        value = value.substr(1, value.size() - 2);
    }
    return std::string(value);
}

bool hasOuterBlank(std::string_view name) {
    return !name.empty() && trimmed(name).size() != name.size();
}

bool sectionCanBeHeld(std::string_view name) {
    return name.find_first_of("\r\n") == std::string_view::npos && !hasOuterBlank(name);
}

bool keyCanBeHeld(std::string_view name) {
    return name.find_first_of("\r\n=") == std::string_view::npos && !hasOuterBlank(name) &&
           (name.empty() || (name[0] != ';' && name[0] != '['));
}

struct Write {
    std::string key;
    std::string value; // as stored: line breaks already removed
};

std::string withoutLineBreaks(std::string_view value) {
    std::string kept;
    for (const char c : value) {
        if (c != '\r' && c != '\n') {
            kept += c;
        }
    }
    return kept;
}

// `before` and `after` differ by the writes of distinct keys into `section`, in this order. Every
// line of `after` is either a line of `before` (the last one may have gained a line end), one of
// them with only its value replaced, or a line the writes added at the one place they belong.
void checkOnlyWrittenLinesChanged(std::string_view before, std::string_view after,
                                  std::string_view section, const std::vector<Write>& writes) {
    const auto in = splitLines(before);
    const auto out = splitLines(after);
    const std::size_t firstLf = before.find('\n');
    const std::string_view style =
        (firstLf != std::string_view::npos && (firstLf == 0 || before[firstLf - 1] != '\r'))
            ? "\n"
            : "\r\n";

    std::vector<bool> addedOut(out.size(), false);
    std::vector<std::optional<std::size_t>> replacedIn(in.size());
    std::vector<std::size_t> addedKeys;
    const bool sectionExisted = find(in, section, "").header.has_value();
    std::optional<std::size_t> headerOut;
    for (std::size_t w = 0; w < writes.size(); ++w) {
        const Found old = find(in, section, writes[w].key);
        const Found now = find(out, section, writes[w].key);
        require(now.header.has_value() && now.entry.has_value());
        require(!headerOut || *headerOut == *now.header);
        headerOut = now.header;
        if (old.entry) {
            replacedIn[*old.entry] = w;
        } else {
            require(out[*now.entry].content == writes[w].key + "=" + writes[w].value);
            require(out[*now.entry].end == style);
            addedOut[*now.entry] = true;
            addedKeys.push_back(*now.entry);
        }
    }
    if (!sectionExisted && headerOut) {
        require(out[*headerOut].content == "[" + std::string(section) + "]");
        require(out[*headerOut].end == style);
        addedOut[*headerOut] = true;
    }

    // Lines the writes added form one block in write order.
    for (std::size_t i = 1; i < addedKeys.size(); ++i) {
        require(addedKeys[i] == addedKeys[i - 1] + 1);
    }
    if (!sectionExisted && headerOut) {
        require(*headerOut + 1 + addedKeys.size() == out.size());
        require(addedKeys.empty() || addedKeys.front() == *headerOut + 1);
    } else if (!addedKeys.empty()) {
        const std::size_t blockBegin = addedKeys.front();
        const std::size_t blockEnd = addedKeys.back() + 1;
        require(blockBegin > *headerOut);
        require(blockBegin - 1 == *headerOut || !trimmed(out[blockBegin - 1].content).empty());
        for (std::size_t i = blockEnd; i < out.size() && !headerName(out[i].content); ++i) {
            require(trimmed(out[i].content).empty());
        }
    }

    std::size_t o = 0;
    for (std::size_t i = 0; i < in.size(); ++i, ++o) {
        while (o < out.size() && addedOut[o]) {
            ++o;
        }
        require(o < out.size());
        const ModelLine& was = in[i];
        const ModelLine& is = out[o];
        if (replacedIn[i]) {
            const Write& write = writes[*replacedIn[i]];
            const ModelEntry old = *entryOf(was.content);
            std::string expected(was.content.substr(0, old.valueOffset));
            expected += write.value;
            expected += was.content.substr(old.valueOffset + old.rawValue.size());
            require(is.content == expected);
        } else {
            require(is.content == was.content);
        }
        if (!was.end.empty() || o + 1 == out.size()) {
            require(is.end == was.end);
        } else {
            // Only a last line without a line end gets one, and only when lines follow it.
            require(i + 1 == in.size());
            const bool endsInCr = !was.content.empty() && was.content.back() == '\r';
            require(is.end == (endsInCr ? std::string_view("\r\n") : style));
        }
    }
    while (o < out.size() && addedOut[o]) {
        ++o;
    }
    require(o == out.size());
}

std::uint32_t wordAt(const std::uint8_t* data, std::size_t size, std::size_t fromEnd) {
    std::uint32_t word = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const std::size_t back = fromEnd + i + 1;
        word = (word << 8) | (back <= size ? data[size - back] : 0u);
    }
    return word;
}

void checkProgramKeys(std::string_view file, const std::uint8_t* data, std::size_t size) {
    constexpr std::string_view kSection = "Einstellungen";
    IniDocument document{std::string(file)};

    const char* const keys[] = {"MaxZahl1", "MaxZahl2", "Mutilplikation", "Addition"};
    for (const char* key : keys) {
        const auto model = modelRead(file, kSection, key);
        require(document.readString(kSection, key) == model);
        const std::optional<std::int32_t> number =
            model && !model->empty() ? rechenfest::textToInt(std::string_view(*model))
                                     : std::nullopt;
        require(document.readInteger(kSection, key, -77) == number.value_or(-77));
        require(document.readBool(kSection, key, true) == (number.value_or(1) != 0));
    }

    const auto first = static_cast<std::int32_t>(wordAt(data, size, 0));
    const auto second = static_cast<std::int32_t>(wordAt(data, size, 4));
    const std::uint8_t flags = size > 8 ? data[size - 9] : 0;
    const bool third = (flags & 1) != 0;
    const bool fourth = (flags & 2) != 0;

    const auto writeAll = [&] {
        document.writeInteger(kSection, "MaxZahl1", first);
        document.writeInteger(kSection, "MaxZahl2", second);
        document.writeBool(kSection, "Mutilplikation", third);
        document.writeBool(kSection, "Addition", fourth);
    };
    writeAll();
    const std::string written = document.bytes();

    require(document.readInteger(kSection, "MaxZahl1", first ^ 1) == first);
    require(document.readInteger(kSection, "MaxZahl2", second ^ 1) == second);
    require(document.readBool(kSection, "Mutilplikation", !third) == third);
    require(document.readBool(kSection, "Addition", !fourth) == fourth);

    checkOnlyWrittenLinesChanged(file, written, kSection,
                                 {{"MaxZahl1", rechenfest::decimalText(first)},
                                  {"MaxZahl2", rechenfest::decimalText(second)},
                                  {"Mutilplikation", third ? "1" : "0"},
                                  {"Addition", fourth ? "1" : "0"}});

    writeAll();
    require(document.bytes() == written);
}

// Names and value come from the input too, so odd names reach the writer.
void checkArbitraryEntry(std::string_view file, const std::uint8_t* data, std::size_t size) {
    const std::uint8_t shape = size > 9 ? data[size - 10] : 0;
    const std::string_view tail(reinterpret_cast<const char*>(data), size);
    std::size_t cut = 0;
    const auto take = [&](std::size_t length) {
        const std::string_view part = tail.substr(std::min(cut, tail.size()), length);
        cut += length;
        return part;
    };
    const std::string_view section = (shape & 0x80) ? std::string_view("Einstellungen")
                                                    : take(shape & 0x7);
    const std::string_view key = take((shape >> 3) & 0x7);
    const std::string_view value = take(shape & 0x0f);

    IniDocument document{std::string(file)};
    document.writeString(section, key, value);
    if (!sectionCanBeHeld(section) || !keyCanBeHeld(key)) {
        require(document.bytes() == file);
        return;
    }
    const std::string stored = withoutLineBreaks(value);
    std::string_view readable = trimmed(stored);
    if (readable.size() >= 2 && (readable[0] == '"' || readable[0] == '\'') &&
        readable.back() == readable[0]) {
        readable = readable.substr(1, readable.size() - 2);
    }
    require(document.readString(section, key) == std::string(readable));
    require(modelRead(document.bytes(), section, key) == std::string(readable));
    checkOnlyWrittenLinesChanged(file, document.bytes(), section, {{std::string(key), stored}});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    checkProgramKeys(file, data, size);
    checkArbitraryEntry(file, data, size);
    return 0;
}
