/*
 * Tests IniDocument, which keeps an INI file as raw bytes and reads or rewrites single entries in
 * place. Each *_data slot builds named rows through a local row lambda, and the matching slot
 * fetches them, builds an IniDocument from the bytes, then calls readString, readInteger, readBool
 * or a write method. It checks the result and the full bytes() output. Values pass from
 * string_view literals to QByteArray and std::string through raw, toStd and fromStd, so NUL and
 * high bytes survive. The write tests also repeat the same write to prove a second pass changes
 * nothing, and the last two tests run the same flow on million-byte lines and a file of over five
 * megabytes.
 */
#include "core/ini_document.h"

#include <QByteArray>
#include <QObject>
#include <QtTest>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

using namespace std::literals;
using rechenfest::IniDocument;

namespace {

// string_view literals keep embedded NUL bytes that a plain const char* would cut off.
QByteArray raw(std::string_view bytes) {
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// Copies exactly size() bytes, so NUL and high bytes in a fetched column reach IniDocument
// unchanged; the std::string(const char*) constructor would stop at the first NUL.
std::string toStd(const QByteArray& bytes) {
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// Inverse of toStd, so results can be compared against the QByteArray columns with QCOMPARE.
QByteArray fromStd(const std::string& bytes) {
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// Section name shared by the helpers and the two large-file tests.
constexpr auto kSection = "Einstellungen"sv;
// Exactly the bytes emptyDocumentGetsProgramFile expects from writing 10, 10, true and false into
// an empty document, in this key order with CR LF ends.
constexpr auto kOwnFile =
    "[Einstellungen]\r\nMaxZahl1=10\r\nMaxZahl2=10\r\nMutilplikation=1\r\nAddition=0\r\n"sv;
// The block writeProgramKeys yields from an empty file: integers in decimal, booleans as 1 and 0,
// four keys in the order written, each ended by CR LF.
constexpr auto kWrittenBlock =
    "[Einstellungen]\r\nMaxZahl1=20\r\nMaxZahl2=7\r\nMutilplikation=1\r\nAddition=0\r\n"sv;

// The four entries the program keeps, written with the values the write tables expect.
void writeProgramKeys(IniDocument& document) {
    // Order matters: keys missing from the file are appended in this call order, which the
    // expected outputs of writeProgramKeys_data rely on.
    document.writeInteger(kSection, "MaxZahl1", 20);
    document.writeInteger(kSection, "MaxZahl2", 7);
    document.writeBool(kSection, "Mutilplikation", true);
    document.writeBool(kSection, "Addition", false);
}

// Each fallback differs from the value written, so a missing key or a failed parse shows up as a
// mismatch instead of passing by chance.
void verifyProgramKeysReadBack(const IniDocument& document) {
    QCOMPARE(document.readInteger(kSection, "MaxZahl1", -1), 20);
    QCOMPARE(document.readInteger(kSection, "MaxZahl2", -1), 7);
    QCOMPARE(document.readBool(kSection, "Mutilplikation", false), true);
    QCOMPARE(document.readBool(kSection, "Addition", true), false);
}

} // namespace

// Private slots run as test functions under QTEST_APPLESS_MAIN; each slot named X_data supplies
// the rows for the slot X.
class TestIniDocument : public QObject {
    Q_OBJECT

  private slots:
    void readString_data();
    void readString();
    void readInteger_data();
    void readInteger();
    void readBool_data();
    void readBool();
    void writeProgramKeys_data();
    void writeProgramKeys();
    void writeString_data();
    void writeString();
    void emptyDocumentGetsProgramFile();
    void millionCharacterLines();
    void fiveMegabyteFile();
};

// Rows give a file, the section and key to ask for, whether readString should find a value, and
// that value; value is ignored when present is false.
void TestIniDocument::readString_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<bool>("present");
    QTest::addColumn<QByteArray>("value");

    // Every argument is a string_view, and rows holding NUL use sv literals, so raw keeps the
    // bytes after the NUL.
    const auto row = [](const char* name, std::string_view file, std::string_view section,
                        std::string_view key, bool present, std::string_view value) {
        QTest::newRow(name) << raw(file) << raw(section) << raw(key) << present << raw(value);
    };

    // Names and values
    row("plain", kOwnFile, "Einstellungen", "MaxZahl2", true, "10");
    // Spaces and tabs are trimmed around the header, inside the brackets, around the key and
    // around the value.
    row("blanks around names and value",
        " \t[ \tEinstellungen\t ]\t\r\n \tMaxZahl1 \t=\t 12 \t\r\n", "Einstellungen", "MaxZahl1",
        true, "12");
    row("blanks inside names are part of them", "[Ein stellungen]\r\nMax Zahl1=3\r\n",
        "Ein stellungen", "Max Zahl1", true, "3");
    // Only outer blanks are trimmed; the run of two inner spaces stays.
    row("blanks inside value kept", "[S]\r\nK= a  b \r\n", "S", "K", true, "a  b");
    // The line is split at the first equal sign, so later ones belong to the value.
    row("value holds further equal signs", "[S]\r\nK = a=b = c\r\n", "S", "K", true, "a=b = c");
    row("empty value", "[S]\r\nK=\r\n", "S", "K", true, "");
    row("blank value", "[S]\r\nK= \t \r\n", "S", "K", true, "");
    // A key trimmed down to nothing is still a key, found when asked for the empty name.
    row("empty key name", "[S]\r\n = 4\r\n", "S", "", true, "4");

    // Quotes
    row("double quotes removed", "[S]\r\nK=\" 12 \"\r\n", "S", "K", true, " 12 ");
    row("single quotes removed", "[S]\r\nK= 'abc' \r\n", "S", "K", true, "abc");
    row("empty quotes", "[S]\r\nK=\"\"\r\n", "S", "K", true, "");
    // A matching pair is removed only when the same quote character both starts and ends the value
    // and they are two separate bytes.
    row("lone quote kept", "[S]\r\nK=\"\r\n", "S", "K", true, "\"");
    row("mixed quotes kept", "[S]\r\nK=\"abc'\r\n", "S", "K", true, "\"abc'");
    row("only outer pair removed", "[S]\r\nK=\"a\"b\"\r\n", "S", "K", true, "a\"b");
    row("quote only at start kept", "[S]\r\nK='abc\r\n", "S", "K", true, "'abc");

    // Letter case
    row("section in other case", "[einstellungen]\r\nMaxZahl1=5\r\n", "EINSTELLUNGEN", "MaxZahl1",
        true, "5");
    row("key in other case", "[Einstellungen]\r\nmaxzahl1=5\r\n", "Einstellungen", "MAXZAHL1", true,
        "5");
    // Only ASCII letters fold: the non-ASCII bytes here are identical in both spellings, so the
    // name matches.
    row("non-ASCII bytes compared exactly",
        "[S]\r\nGr\xc3\xb6\xc3\x9f"
        "e=7\r\n",
        "S",
        "GR\xc3\xb6\xc3\x9f"
        "E",
        true, "7");
    // The non-ASCII bytes differ between file and query, and no folding is applied to them, so the
    // key is not found.
    row("non-ASCII bytes are not folded",
        "[S]\r\nGr\xc3\xb6\xc3\x9f"
        "e=7\r\n",
        "S",
        "GR\xc3\x96\xc3\x9f"
        "E",
        false, "");

    // Missing
    row("empty file", "", "S", "K", false, "");
    row("missing section", "[Andere]\r\nMaxZahl1=5\r\n", "Einstellungen", "MaxZahl1", false, "");
    row("missing key", kOwnFile, "Einstellungen", "MaxZahl3", false, "");
    row("key without equal sign", "[S]\r\nK\r\n", "S", "K", false, "");
    // Lines before the first header belong to no section and cannot be read under any section
    // name.
    row("key before any section", "MaxZahl1=5\r\n[Einstellungen]\r\n", "Einstellungen", "MaxZahl1",
        false, "");
    row("key of the previous section", "[Andere]\r\nMaxZahl1=5\r\n[Einstellungen]\r\nX=1\r\n",
        "Einstellungen", "MaxZahl1", false, "");
    row("key of the next section", "[Einstellungen]\r\nX=1\r\n[Andere]\r\nMaxZahl1=5\r\n",
        "Einstellungen", "MaxZahl1", false, "");
    row("prefix of a key name", "[S]\r\nKey=1\r\n", "S", "Ke", false, "");
    row("prefix of a section name", "[Section]\r\nK=1\r\n", "Sect", "K", false, "");

    // Duplicates
    row("first of duplicate keys", "[S]\r\nK=1\r\nK=2\r\n", "S", "K", true, "1");
    row("first of duplicate sections", "[S]\r\nK=1\r\n[T]\r\nK=3\r\n[s]\r\nK=2\r\n", "S", "K", true,
        "1");
    // Only the first matching section is searched, so a key that sits only in a later duplicate
    // stays unread.
    row("later duplicate section never read", "[S]\r\nA=1\r\n[S]\r\nK=2\r\n", "S", "K", false, "");

    // Comments and odd lines
    row("comment not a key", "[Einstellungen]\r\n;MaxZahl1=5\r\n", "Einstellungen", "MaxZahl1",
        false, "");
    row("comment holds no key of its own name", "[S]\r\n;K=5\r\n", "S", ";K", false, "");
    row("indented comment not a key", "[S]\r\n \t; K=5\r\nK=6\r\n", "S", "K", true, "6");
    // A semicolon after the start of the line is an ordinary byte of the key name.
    row("semicolon inside a key name", "[S]\r\nK;x=5\r\n", "S", "K;x", true, "5");
    // Anything after the closing bracket of a header is ignored.
    row("comment after header", "[Einstellungen] ; Rechenfest\r\nMaxZahl1=5\r\n", "Einstellungen",
        "MaxZahl1", true, "5");
    // The section name runs from the first opening bracket to the last closing one.
    row("name ends at the last bracket", "[Ein]stellungen]\r\nK=5\r\n", "Ein]stellungen", "K", true,
        "5");
    // A line that opens a bracket but never closes it is parsed as a key line, giving the key
    // "[K".
    row("bracket without close is a key line", "[S]\r\n[K=5\r\n", "S", "[K", true, "5");
    // A bracketed line is a header even when it also holds an equal sign, so K belongs to [T] and
    // not to [S].
    row("header ends the section even with equal sign", "[S]\r\n[T]=1\r\nK=5\r\n", "S", "K", false,
        "");

    // Line ends and raw bytes
    row("LF line ends", "[S]\nA=1\nK=2\n", "S", "K", true, "2");
    row("no final line end", "[S]\r\nK=2", "S", "K", true, "2");
    // A CR not followed by LF stays in the value, and trimming does not remove it.
    row("lone CR before CR LF is content", "[S]\r\nK=2\r\r\n", "S", "K", true, "2\r");
    row("lone CR at end of file is content", "[S]\r\nK=2\r", "S", "K", true, "2\r");
    // A lone CR does not split lines, so "A=1\rK=2" is one line and K never exists.
    row("lone CR inside a line", "[S]\r\nA=1\rK=2\r\n", "S", "A", true, "1\rK=2");
    // A NUL byte is ordinary content and does not end the line or the file.
    row("NUL in another line", "[S]\r\nX=a\0b\r\nK=7\r\n"sv, "S", "K", true, "7");
    row("NUL in the value", "[S]\r\nK=a\0b\r\n"sv, "S", "K", true, "a\0b"sv);
    row("non-ASCII comment and value",
        "; Gr\xc3\xb6\xc3\x9f"
        "e\r\n[S]\r\nK=\xff\xfe\x80\r\n",
        "S", "K", true, "\xff\xfe\x80");

    // UTF-8 byte-order mark, as some editors put it first
    row("BOM before the first section", "\xef\xbb\xbf[Einstellungen]\r\nMaxZahl1=5\r\n",
        "Einstellungen", "MaxZahl1", true, "5");
    row("BOM before an indented header", "\xef\xbb\xbf \t[S]\nK=5\n", "S", "K", true, "5");
    row("BOM before a comment line", "\xef\xbb\xbf; Rechenfest\r\n[S]\r\nK=5\r\n", "S", "K", true,
        "5");
    // The skipped mark leaves K=5 as a line before any section, so it is not found under [S].
    row("BOM before a key outside any section", "\xef\xbb\xbfK=5\r\n[S]\r\n", "S", "K", false, "");
    // Only one mark is skipped; the second one starts the line, so [S] is no header and K stays
    // outside any section.
    row("second BOM is no longer at the start", "\xef\xbb\xbf\xef\xbb\xbf[S]\r\nK=5\r\n", "S", "K",
        false, "");
    // A mark on a later line keeps that line from being a header, so [T] never opens and K=5
    // remains in [S], as the next row shows.
    row("BOM on a later line is part of it", "[S]\r\n\xef\xbb\xbf[T]\r\nK=5\r\n", "T", "K", false,
        "");
    row("line after a later BOM still belongs to the section before",
        "[S]\r\n\xef\xbb\xbf[T]\r\nK=5\r\n", "S", "K", true, "5");
    // Inside a key name the mark is part of the name, so plain K does not match.
    row("BOM inside a key name", "[S]\r\n\xef\xbb\xbfK=5\r\n", "S", "K", false, "");
    row("BOM kept in a value",
        "[S]\r\nK=\xef\xbb\xbf"
        "5\r\n",
        "S", "K", true,
        "\xef\xbb\xbf"
        "5");
    // Two of the three mark bytes are not skipped and hide the header.
    row("incomplete BOM hides the header", "\xef\xbb[S]\r\nK=5\r\n", "S", "K", false, "");
    // Only the UTF-8 mark is skipped; these two bytes stay in front of the header.
    row("UTF-16 BOM is not skipped", "\xff\xfe[S]\r\nK=5\r\n", "S", "K", false, "");
}

// Also checks that reading leaves bytes() equal to the input, mark and odd bytes included.
void TestIniDocument::readString() {
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, section);
    QFETCH(QByteArray, key);
    QFETCH(bool, present);
    QFETCH(QByteArray, value);

    // The document is const here, so every read method must work on a const object.
    const IniDocument document(toStd(file));
    const std::optional<std::string> read = document.readString(toStd(section), toStd(key));
    QCOMPARE(read.has_value(), present);
    if (read) {
        QCOMPARE(fromStd(*read), value);
    }
    QCOMPARE(fromStd(document.bytes()), file);
}

// Each value is placed after MaxZahl1= in a one-key file and read with the given fallback.
void TestIniDocument::readInteger_data() {
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("fallback");
    QTest::addColumn<int>("expected");

    const auto row = [](const char* name, std::string_view value, int fallback, int expected) {
        QTest::newRow(name) << raw(value) << fallback << expected;
    };
    // The limits come from int32_t, so the boundary rows test a 32-bit range.
    constexpr int kMax = std::numeric_limits<std::int32_t>::max();
    constexpr int kMin = std::numeric_limits<std::int32_t>::min();

    // Decimal
    row("decimal", "12", -9, 12);
    row("blanks around", " \t12 \t", -9, 12);
    row("negative", "-5", -9, -5);
    row("plus sign", "+7", -9, 7);
    row("zero", "0", -9, 0);
    // Out-of-range decimals give the fallback rather than wrapping: 2147483648 yields -9.
    row("largest", "2147483647", -9, kMax);
    row("smallest", "-2147483648", -9, kMin);
    row("one above largest", "2147483648", -9, -9);
    row("one below smallest", "-2147483649", -9, -9);
    row("far out of range", "99999999999999999999", -9, -9);

    // Hexadecimal
    row("dollar", "$1F", -9, 31);
    row("0x lower", "0x1f", -9, 31);
    row("x upper", "x1F", -9, 31);
    row("0X", "0X10", -9, 16);
    // A hex value is taken as a 32-bit pattern, so $FFFFFFFF reads as -1, while nine digits are
    // too many and give the fallback.
    row("all bits set", "$FFFFFFFF", -9, -1);
    row("more than 32 bits", "$100000000", -9, -9);
    row("prefix without digits", "$", -9, -9);

    // Quotes
    row("double quoted", "\"12\"", -9, 12);
    row("single quoted", "'12'", -9, 12);
    row("quoted with leading space", "\" 12\"", -9, 12);
    row("quoted with trailing space", "\"12 \"", -9, -9);

    // Not a number
    row("empty", "", -9, -9);
    row("decimal point", "1.5", -9, -9);
    row("decimal comma", "1,5", -9, -9);
    row("word", "true", -9, -9);
    row("trailing letters", "12abc", -9, -9);
    row("two signs", "--5", -9, -9);
    row("sign alone", "-", -9, -9);
    row("inner blank", "1 2", -9, -9);
    // NUL and a lone CR after the digits count as trailing bytes, so both give the fallback.
    row("NUL after digits", "12\0"sv, -9, -9);
    row("lone CR after digits", "12\r", -9, -9);
}

void TestIniDocument::readInteger() {
    QFETCH(QByteArray, value);
    QFETCH(int, fallback);
    QFETCH(int, expected);

    // The CR LF after the value keeps a CR inside the value, as in the lone-CR row, from being
    // taken as part of the line end.
    const IniDocument document("[Einstellungen]\r\nMaxZahl1=" + toStd(value) + "\r\n");
    QCOMPARE(document.readInteger("Einstellungen", "MaxZahl1", fallback), expected);
    // A missing key and a missing section must both return the fallback unchanged.
    QCOMPARE(document.readInteger("Einstellungen", "MaxZahl9", fallback), fallback);
    QCOMPARE(document.readInteger("Fehlt", "MaxZahl1", fallback), fallback);
}

// valueRow builds a one-line Einstellungen section with the given Addition value; row takes a
// whole file.
void TestIniDocument::readBool_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("fallback");
    QTest::addColumn<bool>("expected");

    const auto row = [](const char* name, std::string_view file, bool fallback, bool expected) {
        QTest::newRow(name) << raw(file) << fallback << expected;
    };
    const auto valueRow = [&row](const char* name, std::string_view value, bool fallback,
                                 bool expected) {
        row(name, "[Einstellungen]\r\nAddition=" + std::string(value) + "\r\n", fallback, expected);
    };

    // Booleans are read as integers: 0 is false and any other value, 2 and -1 included, is true.
    valueRow("one", "1", false, true);
    valueRow("zero", "0", true, false);
    valueRow("two", "2", false, true);
    valueRow("minus one", "-1", false, true);
    valueRow("hex zero", "$0", true, false);
    valueRow("hex nonzero", "0x10", false, true);
    valueRow("quoted one", "\"1\"", false, true);
    // Words are no integers, so true and false leave the fallback in place whatever it is.
    valueRow("true keeps fallback false", "true", false, false);
    valueRow("true keeps fallback true", "true", true, true);
    valueRow("false keeps fallback true", "false", true, true);
    valueRow("empty keeps fallback true", "", true, true);
    valueRow("empty keeps fallback false", "", false, false);
    // 4294967296 does not fit in 32 bits, so the integer read fails and the fallback is kept.
    valueRow("out of range keeps fallback", "4294967296", true, true);
    row("missing key keeps fallback true", "[Einstellungen]\r\nMaxZahl1=0\r\n", true, true);
    row("missing key keeps fallback false", "[Einstellungen]\r\nMaxZahl1=1\r\n", false, false);
    row("missing section keeps fallback", "[Klang]\r\nAddition=0\r\n", true, true);
    row("commented out keeps fallback", "[Einstellungen]\r\n;Addition=0\r\n", true, true);
    row("first duplicate wins", "[Einstellungen]\r\nAddition=0\r\nAddition=1\r\n", true, false);
}

void TestIniDocument::readBool() {
    QFETCH(QByteArray, file);
    QFETCH(bool, fallback);
    QFETCH(bool, expected);

    const IniDocument document(toStd(file));
    // The query spells section and key in another case than every file, so each row also tests
    // case folding.
    QCOMPARE(document.readBool("einstellungen", "ADDITION", fallback), expected);
}

// Rows give a file before and after the four program keys are written with writeProgramKeys.
void TestIniDocument::writeProgramKeys_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");

    const auto row = [](const char* name, std::string_view before, std::string_view after) {
        QTest::newRow(name) << raw(before) << raw(after);
    };

    // Whole or partial files of our own
    row("no file", "", kWrittenBlock);
    row("own file", kOwnFile, kWrittenBlock);
    row("already the written values", kWrittenBlock, kWrittenBlock);
    // Existing keys keep their place and order; only their values change.
    row("keys in another order",
        "[Einstellungen]\r\nAddition=1\r\nMutilplikation=0\r\nMaxZahl2=1\r\nMaxZahl1=1\r\n",
        "[Einstellungen]\r\nAddition=0\r\nMutilplikation=1\r\nMaxZahl2=7\r\nMaxZahl1=20\r\n");
    row("header only", "[Einstellungen]\r\n", kWrittenBlock);
    // A header without a line end gets one before the keys added after it.
    row("header only without line end", "[Einstellungen]", kWrittenBlock);

    // Foreign content around ours
    row("foreign lines and comments around",
        "; Rechenfest\r\n[Fenster]\r\nX=3\r\n\r\n[Einstellungen]\r\n; Grenzen\r\n"
        "MaxZahl1=10\r\nUnbekannt=ja\r\nMaxZahl2=10\r\n  ; Rechenarten\r\nMutilplikation=1\r\n"
        "Addition=0\r\n; Ende\r\n",
        "; Rechenfest\r\n[Fenster]\r\nX=3\r\n\r\n[Einstellungen]\r\n; Grenzen\r\n"
        "MaxZahl1=20\r\nUnbekannt=ja\r\nMaxZahl2=7\r\n  ; Rechenarten\r\nMutilplikation=1\r\n"
        "Addition=0\r\n; Ende\r\n");
    row("another section after ours",
        "[Einstellungen]\r\nMaxZahl1=10\r\nMaxZahl2=10\r\nMutilplikation=0\r\nAddition=1\r\n"
        "[Klang]\r\nAn=1\r\nMaxZahl1=99\r\n",
        "[Einstellungen]\r\nMaxZahl1=20\r\nMaxZahl2=7\r\nMutilplikation=1\r\nAddition=0\r\n"
        "[Klang]\r\nAn=1\r\nMaxZahl1=99\r\n");
    // Same-named keys outside the section are untouched; the missing keys go into the section
    // itself.
    row("same keys before any section and in other sections",
        "MaxZahl1=5\r\n[Andere]\r\nMaxZahl2=5\r\n[Einstellungen]\r\nMaxZahl1=1\r\n",
        "MaxZahl1=5\r\n[Andere]\r\nMaxZahl2=5\r\n[Einstellungen]\r\nMaxZahl1=20\r\n"
        "MaxZahl2=7\r\nMutilplikation=1\r\nAddition=0\r\n");
    // Missing keys follow the last non-blank line of the section, here a line holding only a NUL
    // byte.
    row("raw bytes kept",
        "; Gr\xc3\xb6\xc3\x9f"
        "e\r\n[Einstellungen]\r\nNotiz=\xff\0\xfe\r\nMaxZahl1=1\r\n"
        "\0\r\n"sv,
        "; Gr\xc3\xb6\xc3\x9f"
        "e\r\n[Einstellungen]\r\nNotiz=\xff\0\xfe\r\nMaxZahl1=20\r\n"
        "\0\r\nMaxZahl2=7\r\nMutilplikation=1\r\nAddition=0\r\n"sv);

    // Missing section or keys
    row("missing section", "[Klang]\r\nAn=1\r\n",
        "[Klang]\r\nAn=1\r\n[Einstellungen]\r\nMaxZahl1=20\r\nMaxZahl2=7\r\nMutilplikation=1\r\n"
        "Addition=0\r\n");
    row("missing section after blank lines", "[Klang]\r\nAn=1\r\n\r\n",
        "[Klang]\r\nAn=1\r\n\r\n[Einstellungen]\r\nMaxZahl1=20\r\nMaxZahl2=7\r\n"
        "Mutilplikation=1\r\nAddition=0\r\n");
    // Added keys go after the last non-blank line of the section, so trailing empty and blank-only
    // lines stay in front of the next header.
    row("missing keys before blank lines and next section",
        "[Einstellungen]\r\nMaxZahl1=1\r\nAddition=1\r\n\r\n \t\r\n[Klang]\r\nAn=1\r\n",
        "[Einstellungen]\r\nMaxZahl1=20\r\nAddition=0\r\nMaxZahl2=7\r\nMutilplikation=1\r\n"
        "\r\n \t\r\n[Klang]\r\nAn=1\r\n");
    row("missing keys in empty section before blank lines",
        "[Einstellungen]\r\n\r\n\r\n[Klang]\r\n",
        "[Einstellungen]\r\nMaxZahl1=20\r\nMaxZahl2=7\r\nMutilplikation=1\r\nAddition=0\r\n"
        "\r\n\r\n[Klang]\r\n");
    // A comment line counts as content, so the new keys go after it, not before.
    row("missing keys after a trailing comment",
        "[Einstellungen]\r\nMaxZahl1=1\r\n;MaxZahl2=5\r\n\r\n",
        "[Einstellungen]\r\nMaxZahl1=20\r\n;MaxZahl2=5\r\nMaxZahl2=7\r\nMutilplikation=1\r\n"
        "Addition=0\r\n\r\n");
    // Keys are added to the first of duplicate sections; the later one stays untouched.
    row("missing keys go to the first of duplicate sections",
        "[Einstellungen]\r\nMaxZahl1=1\r\nMaxZahl1=2\r\n[Einstellungen]\r\nMaxZahl2=3\r\n",
        "[Einstellungen]\r\nMaxZahl1=20\r\nMaxZahl1=2\r\nMaxZahl2=7\r\nMutilplikation=1\r\n"
        "Addition=0\r\n[Einstellungen]\r\nMaxZahl2=3\r\n");

    // Line ends
    row("LF file", "[Einstellungen]\nMaxZahl1=1\n",
        "[Einstellungen]\nMaxZahl1=20\nMaxZahl2=7\nMutilplikation=1\nAddition=0\n");
    row("LF file without our section", "; nur LF\n",
        "; nur LF\n[Einstellungen]\nMaxZahl1=20\nMaxZahl2=7\nMutilplikation=1\nAddition=0\n");
    // The first line end is LF, so the added lines use LF although the next line ends in CR LF.
    row("first line end decides", "[Klang]\nAn=1\r\n",
        "[Klang]\nAn=1\r\n[Einstellungen]\nMaxZahl1=20\nMaxZahl2=7\nMutilplikation=1\n"
        "Addition=0\n");
    row("no line end at all", "; Rechenfest",
        "; Rechenfest\r\n[Einstellungen]\r\nMaxZahl1=20\r\nMaxZahl2=7\r\nMutilplikation=1\r\n"
        "Addition=0\r\n");
    // When nothing is inserted, an unended last line stays unended.
    row("no final line end, all keys present",
        "[Einstellungen]\r\nMaxZahl1=1\r\nMaxZahl2=2\r\nMutilplikation=0\r\nAddition=1",
        "[Einstellungen]\r\nMaxZahl1=20\r\nMaxZahl2=7\r\nMutilplikation=1\r\nAddition=0");
    // When keys follow an unended last line, that line first gets a line end in the file's style.
    row("no final line end, keys missing", "[Einstellungen]\nMaxZahl1=1",
        "[Einstellungen]\nMaxZahl1=20\nMaxZahl2=7\nMutilplikation=1\nAddition=0\n");
    row("no final line end, section missing", "[Klang]\r\nAn=1",
        "[Klang]\r\nAn=1\r\n[Einstellungen]\r\nMaxZahl1=20\r\nMaxZahl2=7\r\nMutilplikation=1\r\n"
        "Addition=0\r\n");
    // The keys go in before [Klang], whose unended line stays last.
    row("no final line end in a middle section", "[Einstellungen]\r\nMaxZahl1=1\r\n[Klang]",
        "[Einstellungen]\r\nMaxZahl1=20\r\nMaxZahl2=7\r\nMutilplikation=1\r\nAddition=0\r\n"
        "[Klang]");
    // The lone CR stays content: the row expects CR LF after it rather than a bare LF, which with
    // the CR would read as one line end, and the added keys then use LF.
    row("lone CR ending the last line stays content", "[Einstellungen]\nMaxZahl1=1\nX=y\r",
        "[Einstellungen]\nMaxZahl1=20\nX=y\r\r\nMaxZahl2=7\nMutilplikation=1\nAddition=0\n");

    // Old values and spelling
    row("quoted and blank-padded old values",
        "[Einstellungen]\r\n  MaxZahl1 = \"10\"  \r\nMaxZahl2\t=\t'10'\t\r\n"
        "Mutilplikation =   \r\nAddition=\r\n",
        "[Einstellungen]\r\n  MaxZahl1 = 20  \r\nMaxZahl2\t=\t7\t\r\nMutilplikation =1   \r\n"
        "Addition=0\r\n");
    // The whole trimmed old value is replaced, including inner blanks and the "; alt" text, since
    // a semicolon inside a value is content.
    row("old values with inner blanks and raw bytes",
        "[Einstellungen]\r\nMaxZahl1= 1 2 3 ; alt \r\nMaxZahl2=\xff\0\r\nMutilplikation=ja\r\n"
        "Addition=true\r\n"sv,
        "[Einstellungen]\r\nMaxZahl1= 20 \r\nMaxZahl2=7\r\nMutilplikation=1\r\n"
        "Addition=0\r\n"sv);
    // Existing spelling of header and keys is kept although they match without regard to case.
    row("keys in another letter case",
        "[EINSTELLUNGEN]\r\nmaxzahl1=10\r\nMAXZAHL2=10\r\nmutilplikation=0\r\nADDITION=1\r\n",
        "[EINSTELLUNGEN]\r\nmaxzahl1=20\r\nMAXZAHL2=7\r\nmutilplikation=1\r\nADDITION=0\r\n");
    row("section header with blanks and comment",
        "  [ einstellungen ] ; Rechenfest\r\nMaxZahl1=1\r\n",
        "  [ einstellungen ] ; Rechenfest\r\nMaxZahl1=20\r\nMaxZahl2=7\r\nMutilplikation=1\r\n"
        "Addition=0\r\n");
    // Only the first of duplicate keys is rewritten, in line with reads taking the first.
    row("only the first duplicate key changes",
        "[Einstellungen]\r\nMaxZahl1=1\r\nMaxZahl1=2\r\nMaxZahl2=3\r\nMutilplikation=0\r\n"
        "Addition=1\r\nAddition=1\r\n",
        "[Einstellungen]\r\nMaxZahl1=20\r\nMaxZahl1=2\r\nMaxZahl2=7\r\nMutilplikation=1\r\n"
        "Addition=0\r\nAddition=1\r\n");

    // UTF-8 byte-order mark: kept, and the section behind it is ours
    row("BOM then own file", "\xef\xbb\xbf" + std::string(kOwnFile),
        "\xef\xbb\xbf" + std::string(kWrittenBlock));
    row("BOM then own file with LF", "\xef\xbb\xbf[Einstellungen]\nMaxZahl1=1\nAddition=1\n",
        "\xef\xbb\xbf[Einstellungen]\nMaxZahl1=20\nAddition=0\nMaxZahl2=7\nMutilplikation=1\n");
    row("BOM only", "\xef\xbb\xbf", "\xef\xbb\xbf" + std::string(kWrittenBlock));
    row("BOM then header only without line end", "\xef\xbb\xbf[Einstellungen]",
        "\xef\xbb\xbf" + std::string(kWrittenBlock));
    row("BOM then another section", "\xef\xbb\xbf[Klang]\r\nAn=1\r\n",
        "\xef\xbb\xbf[Klang]\r\nAn=1\r\n" + std::string(kWrittenBlock));
    row("BOM then a comment without line end", "\xef\xbb\xbf; Rechenfest",
        "\xef\xbb\xbf; Rechenfest\r\n" + std::string(kWrittenBlock));
    // A mark on a later line hides the header, so a new section is appended after it.
    row("BOM on a later line hides that header", "; Rechenfest\r\n\xef\xbb\xbf[Einstellungen]\r\n",
        "; Rechenfest\r\n\xef\xbb\xbf[Einstellungen]\r\n" + std::string(kWrittenBlock));
}

// Writes, checks bytes() and reads back, then writes the same values again to check nothing moves.
void TestIniDocument::writeProgramKeys() {
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);

    IniDocument document(toStd(before));
    ::writeProgramKeys(document);
    QCOMPARE(fromStd(document.bytes()), after);
    verifyProgramKeysReadBack(document);

    // Writing what is already there must not move a single byte.
    ::writeProgramKeys(document);
    QCOMPARE(fromStd(document.bytes()), after);
}

void TestIniDocument::writeString_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QByteArray>("after");

    const auto row = [](const char* name, std::string_view before, std::string_view section,
                        std::string_view key, std::string_view value, std::string_view after) {
        QTest::newRow(name) << raw(before) << raw(section) << raw(key) << raw(value) << raw(after);
    };
    constexpr auto kFile = "[S]\r\nK=1\r\n"sv;

    // Values
    row("text value", kFile, "S", "K", "Hallo Welt", "[S]\r\nK=Hallo Welt\r\n");
    row("empty value", kFile, "S", "K", "", "[S]\r\nK=\r\n");
    // Blanks after an empty old value stay after the new value.
    row("value into empty value", "[S]\r\nK =\t\r\n", "S", "K", "5", "[S]\r\nK =5\t\r\n");
    // CR and LF are dropped from a written value so it stays on one line: "1\r\n2\n3\r4" becomes
    // 1234.
    row("line breaks dropped", kFile, "S", "K", "1\r\n2\n3\r4", "[S]\r\nK=1234\r\n");
    row("NUL kept", kFile, "S", "K", "a\0b"sv, "[S]\r\nK=a\0b\r\n"sv);
    row("longer value", kFile, "S", "K", "123456789", "[S]\r\nK=123456789\r\n");
    // The lone CR belonged to the old value, so it goes with it and no line end is added.
    row("lone CR ending the old value replaced with it", "[S]\r\nK=1\r", "S", "K", "2",
        "[S]\r\nK=2");

    // Names
    row("new section spelled as given", "", "Neu", "Schl\xc3\xbcssel", "1",
        "[Neu]\r\nSchl\xc3\xbcssel=1\r\n");
    // A closing bracket is allowed in a section name, since reading takes the name up to the last
    // bracket.
    row("section name with bracket", "", "a]b", "K", "1", "[a]b]\r\nK=1\r\n");
    row("empty key name", "[S]\r\n=1\r\n", "S", "", "2", "[S]\r\n=2\r\n");

    // Names the file could not hold
    row("key with equal sign", kFile, "S", "K=2", "3", kFile);
    row("key with line break", kFile, "S", "K\nL", "3", kFile);
    row("key with outer blank", kFile, "S", " L", "3", kFile);
    row("key starting as comment", kFile, "S", ";L", "3", kFile);
    row("key starting as header", kFile, "S", "[L", "3", kFile);
    row("section with line break", kFile, "S\r\nT", "K", "3", kFile);
    row("section with outer blank", kFile, "S\t", "K", "3", kFile);
}

void TestIniDocument::writeString() {
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, section);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, after);

    IniDocument document(toStd(before));
    document.writeString(toStd(section), toStd(key), toStd(value));
    QCOMPARE(fromStd(document.bytes()), after);
}

// A default-constructed document is empty, and the four default writes yield exactly kOwnFile.
void TestIniDocument::emptyDocumentGetsProgramFile() {
    IniDocument document;
    document.writeInteger("Einstellungen", "MaxZahl1", 10);
    document.writeInteger("Einstellungen", "MaxZahl2", 10);
    document.writeBool("Einstellungen", "Mutilplikation", true);
    document.writeBool("Einstellungen", "Addition", false);
    QCOMPARE(fromStd(document.bytes()), raw(kOwnFile));
}

// Each long line holds a million bytes; the MaxZahl1 value has a million digits, so it is out of
// range and reads as the fallback -1.
void TestIniDocument::millionCharacterLines() {
    const std::string longComment = ";" + std::string(1'000'000, '\xe4');
    const std::string longForeign = "Notiz=" + std::string(1'000'000, 'x');
    const std::string prefix = longComment + "\r\n[Einstellungen]\r\n" + longForeign + "\r\n";
    const std::string suffix = "\r\n\r\n[Klang]\r\n" + longComment + "\r\n" + longForeign;
    const std::string before = prefix + "MaxZahl1=" + std::string(1'000'000, '9') + suffix;

    // The foreign Notiz value must still come back whole, a million bytes long.
    IniDocument document(before);
    QCOMPARE(document.readInteger(kSection, "MaxZahl1", -1), -1);
    QCOMPARE(document.readString(kSection, "Notiz").value_or("").size(), std::size_t{1'000'000});

    ::writeProgramKeys(document);
    // The old value is replaced in place and the other keys follow it, taking over its original
    // line end, before the blank lines and [Klang]; the unended last line stays as it was.
    const std::string expected =
        prefix + "MaxZahl1=20\r\nMaxZahl2=7\r\nMutilplikation=1\r\nAddition=0" + suffix;
    QVERIFY(document.bytes() == expected);
    verifyProgramKeysReadBack(document);
}

// Builds about 2.5 MB of sections before ours and about 2.5 MB after it, then checks that reads
// and writes touch only the Einstellungen section.
void TestIniDocument::fiveMegabyteFile() {
    std::string prefix;
    std::string suffix;
    for (int i = 0; prefix.size() < 2'500'000; ++i) {
        // The s literal is needed so the NUL in the comment line stays in the appended text.
        prefix += "[Abschnitt" + std::to_string(i) + "]\r\nMaxZahl1=" + std::to_string(i) +
                  "\r\n; \xc3\xa4\xc3\xb6\xc3\xbc\0\r\n"s;
    }
    for (int i = 0; suffix.size() < 2'500'000; ++i) {
        // The later sections hold Addition keys, but none of them counts for Einstellungen, so
        // readBool below keeps its fallback true.
        suffix += "[Nachher" + std::to_string(i) + "]\nAddition=" + std::to_string(i) + "\r\n";
    }
    const std::string before = prefix + "[Einstellungen]\r\nMaxZahl1=3\r\n\r\n" + suffix;
    // Guards the test's premise that the built file really exceeds five million bytes.
    QVERIFY(before.size() > 5'000'000);

    IniDocument document(before);
    QCOMPARE(document.readInteger(kSection, "MaxZahl1", -1), 3);
    QCOMPARE(document.readBool(kSection, "Addition", true), true);

    ::writeProgramKeys(document);
    // The first line end in the file is CR LF, so the added keys use it, and the blank line before
    // the later sections stays.
    const std::string expected = prefix + std::string(kWrittenBlock) + "\r\n" + suffix;
    QVERIFY(document.bytes() == expected);
    verifyProgramKeysReadBack(document);
}

// Runs the test slots without creating an application object; the moc include is needed because
// the Q_OBJECT class is declared in this source file.
QTEST_APPLESS_MAIN(TestIniDocument)
#include "test_ini_document.moc"
