// Feeds arbitrary bytes to IniDocument as a settings file, writes the program's entries (and one
// entry named by the input) and checks the result against a plain line-by-line model of the file.

#include "core/ini_document.h"
#include "core/number_text.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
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

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// A UTF-8 byte-order mark heading the file is no part of its first line.
std::vector<ModelLine> splitLines(std::string_view text) {
    std::vector<ModelLine> lines;
    if (text.starts_with(kBom)) {
        text.remove_prefix(kBom.size());
    }
    while (!text.empty()) {
        const std::size_t lf = text.find('\n');
        if (lf == std::string_view::npos) {
            lines.push_back({text, {}});
            break;
        }
        const std::size_t endLength = (lf > 0 && text[lf - 1] == '\r') ? 2 : 1;
        lines.push_back(
            {text.substr(0, lf + 1 - endLength), text.substr(lf + 1 - endLength, endLength)});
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

std::string withoutLineBreaks(std::string_view value) {
    std::string kept;
    for (const char c : value) {
        if (c != '\r' && c != '\n') {
            kept += c;
        }
    }
    return kept;
}

// `after` is `before` with `key` in `section` set to `stored`. Every line of `after` is a line of
// `before` (the last one may have gained a line end), that line with only its value replaced, or
// one of the lines the write added at the one place they belong.
void checkOnlyWrittenLineChanged(std::string_view before, std::string_view after,
                                 std::string_view section, std::string_view key,
                                 std::string_view stored) {
    require(before.starts_with(kBom) == after.starts_with(kBom));
    const auto in = splitLines(before);
    const auto out = splitLines(after);
    const std::size_t firstLf = before.find('\n');
    const std::string_view style =
        (firstLf != std::string_view::npos && (firstLf == 0 || before[firstLf - 1] != '\r'))
            ? "\n"
            : "\r\n";

    const Found old = find(in, section, key);
    const Found now = find(out, section, key);
    require(now.header.has_value() && now.entry.has_value());

    std::vector<bool> addedOut(out.size(), false);
    if (!old.entry) {
        require(out[*now.entry].content == std::string(key) + "=" + std::string(stored));
        require(out[*now.entry].end == style);
        addedOut[*now.entry] = true;
    }
    if (old.header) {
        if (!old.entry) {
            // Right after the section's last non-blank line, ahead of blank separator lines.
            const std::size_t added = *now.entry;
            require(added - 1 == *now.header || !trimmed(out[added - 1].content).empty());
            for (std::size_t i = added + 1; i < out.size() && !headerName(out[i].content); ++i) {
                require(trimmed(out[i].content).empty());
            }
        }
    } else {
        require(out[*now.header].content == "[" + std::string(section) + "]");
        require(out[*now.header].end == style);
        require(*now.header + 2 == out.size() && *now.entry + 1 == out.size());
        addedOut[*now.header] = true;
    }

    std::size_t o = 0;
    for (std::size_t i = 0; i < in.size(); ++i, ++o) {
        while (o < out.size() && addedOut[o]) {
            ++o;
        }
        require(o < out.size());
        const ModelLine& was = in[i];
        const ModelLine& is = out[o];
        if (old.entry == i) {
            require(o == *now.entry);
            std::string expected(was.content.substr(0, old.value.valueOffset));
            expected += stored;
            expected += was.content.substr(old.value.valueOffset + old.value.rawValue.size());
            require(is.content == expected);
        } else {
            require(is.content == was.content);
        }
        if (!was.end.empty() || o + 1 == out.size()) {
            require(is.end == was.end);
        } else {
            // Only a last line without a line end gets one, and only when lines follow it; a lone
            // CR ending it stays its content.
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

    const std::pair<const char*, std::string> writes[] = {
        {"MaxZahl1", rechenfest::decimalText(first)},
        {"MaxZahl2", rechenfest::decimalText(second)},
        {"Mutilplikation", third ? "1" : "0"},
        {"Addition", fourth ? "1" : "0"}};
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

    // Each write is checked against the file just before it, since a lone CR ending the last line
    // makes the added line end depend on whether that line's value was replaced first.
    std::string current(file);
    for (const auto& [key, value] : writes) {
        IniDocument single{current};
        single.writeString(kSection, key, value);
        checkOnlyWrittenLineChanged(current, single.bytes(), kSection, key, value);
        current = single.bytes();
    }
    require(current == written);

    writeAll();
    require(document.bytes() == written);
}

std::string upper(std::string_view name) {
    std::string result(name);
    for (char& c : result) {
        c = (c >= 'a' && c <= 'z') ? char(c - 32) : c;
    }
    return result;
}

// Names and value come from the input too, so odd names reach the writer: either taken from one
// of the file's own lines, so existing entries (and comments) are hit often, or raw input bytes.
void checkArbitraryEntry(std::string_view file, const std::uint8_t* data, std::size_t size) {
    const std::uint8_t shape = size > 9 ? data[size - 10] : 0;
    const std::uint8_t pick = size > 10 ? data[size - 11] : 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string_view value = bytes.substr(size - std::min<std::size_t>(size, shape & 0x0f));

    std::string section = "Einstellungen";
    std::string key;
    const auto lines = splitLines(file);
    if ((shape & 0x80) && !lines.empty()) {
        const std::size_t chosen = pick % lines.size();
        const std::string_view content = lines[chosen].content;
        key = trimmed(content.substr(0, content.find('=')));
        for (std::size_t i = chosen + 1; i-- > 0;) {
            if (const auto name = headerName(lines[i].content); name && i != chosen) {
                section = *name;
                break;
            }
        }
        if (shape & 0x40) {
            section = upper(section);
            key = upper(key);
        }
    } else {
        std::size_t cut = 0;
        const auto take = [&](std::size_t length) {
            const std::string_view part = bytes.substr(std::min(cut, size), length);
            cut += length;
            return std::string(part);
        };
        if (!(shape & 0x40)) {
            section = take(pick & 0x7);
        }
        key = take((pick >> 3) & 0x7);
    }

    IniDocument document{std::string(file)};
    require(document.readString(section, key) == modelRead(file, section, key));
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
    checkOnlyWrittenLineChanged(file, document.bytes(), section, key, stored);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    checkProgramKeys(file, data, size);
    checkArbitraryEntry(file, data, size);
    return 0;
}
