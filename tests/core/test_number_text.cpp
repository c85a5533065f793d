/*
 * Qt Test suite for rechenfest's number-text helpers: textToInt over UTF-16 and byte views,
 * decimalText formatting, and roundHalfEven. Free helpers in the anonymous namespace build tables
 * that all share three columns (text, accepted, value). Each *_data slot pairs addTextColumns with
 * one row group, and its test slot runs checkTextToInt on every row. byteOverloadAgrees reuses
 * four of those groups to check that the byte overload agrees with the UTF-16 one. The remaining
 * slots pin decimalText output, its independence from the global locale, its round trip through
 * textToInt, and the tie and saturation rules of roundHalfEven.
 */
#include "core/number_text.h"

#include <QByteArray>
#include <QString>
#include <QTest>

#include <clocale>
#include <cmath>
#include <limits>
#include <locale>
#include <stdexcept>
#include <string>

using rechenfest::decimalText;
using rechenfest::roundHalfEven;
using rechenfest::textToInt;

namespace {

// kMin has no positive counterpart in int32, which is why rows such as "-2147483648" and
// "-$80000000" are worth pinning separately.
constexpr qint32 kMin = std::numeric_limits<qint32>::min();
constexpr qint32 kMax = std::numeric_limits<qint32>::max();

// Wraps the QString's UTF-16 code units in place, so the view is valid only while the QString
// lives; the size counts code units, so an emoji counts as two.
std::u16string_view viewOf(const QString& text) {
    return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

// The explicit size keeps embedded NUL bytes, as in the "embedded nul" row, instead of stopping at
// the first zero byte.
std::string_view viewOf(const QByteArray& bytes) {
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

// Reads up to the terminating zero; a non-BMP escape such as \U0001F600 arrives as a surrogate
// pair, i.e. two code units.
QString utf16(const char16_t* text) {
    return QString::fromUtf16(text);
}

// Builds before, then count copies of c, then after; e.g. repeated("$", '0', 10000, "C") is "$",
// ten thousand zeros, then "C", 10002 characters in all.
QString repeated(const char* before, char c, int count, const char* after) {
    return QString::fromLatin1(before) + QString(count, QLatin1Char(c)) +
           QString::fromLatin1(after);
}

// Every textToInt table uses these columns, so each row must stream a QString, a bool and a qint32
// in this order.
void addTextColumns() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<qint32>("value");
}

void accept(const char* name, const QString& text, qint32 value) {
    QTest::newRow(name) << text << true << value;
}

// The 0 is only a placeholder; checkTextToInt never reads value when accepted is false.
void reject(const char* name, const QString& text) {
    QTest::newRow(name) << text << false << 0;
}

// Most rows are plain ASCII; these keep them free of implicit char-to-QString conversions.
void accept(const char* name, const char* text, qint32 value) {
    accept(name, QString::fromLatin1(text), value);
}

void reject(const char* name, const char* text) {
    reject(name, QString::fromLatin1(text));
}

// The rows fix the decimal grammar: any number of leading spaces, at most one sign placed directly
// before the digits, then only digits to the end, with the value inside int32.
void addDecimalRows() {
    accept("dec: zero", "0", 0);
    accept("dec: single digit", "7", 7);
    accept("dec: several digits", "1234", 1234);
    accept("dec: plus sign", "+42", 42);
    accept("dec: minus sign", "-42", -42);
    accept("dec: minus zero", "-0", 0);
    accept("dec: leading zeros", "000012", 12);
    accept("dec: negative leading zeros", "-0005", -5);
    accept("dec: leading blank", " 5", 5);
    accept("dec: many leading blanks", "     -17", -17);
    accept("dec: int max", "2147483647", kMax);
    accept("dec: int min", "-2147483648", kMin);
    accept("dec: int max with plus", "+2147483647", kMax);
    // Leading zeros do not count toward the range, so ten significant digits after three zeros
    // still reach exactly kMin.
    accept("dec: int min with zeros", "-0002147483648", kMin);
    reject("dec: one above int max", "2147483648");
    reject("dec: plus one above int max", "+2147483648");
    reject("dec: one below int min", "-2147483649");
    reject("dec: far above range", "99999999999");
    // This is 2^64 + 1, so a parser whose 64-bit accumulator wrapped silently would see 1; the row
    // demands a rejection.
    reject("dec: above 64 bits", "18446744073709551617");
    reject("dec: sign alone plus", "+");
    reject("dec: sign alone minus", "-");
    reject("dec: blanks and sign", "   -");
    reject("dec: double minus", "--5");
    reject("dec: plus minus", "+-5");
    reject("dec: minus plus", "-+5");
    reject("dec: blank after minus", "- 5");
    reject("dec: blank after plus", "+ 5");
    reject("dec: sign after digits", "5-");
    reject("dec: blank inside", "1 2");
    reject("dec: trailing blank", "12 ");
    reject("dec: decimal point", "1.5");
    reject("dec: decimal comma", "1,5");
    reject("dec: grouping dot", "1.000");
    reject("dec: exponent", "1e3");
}

// Hex accepts $, x, X, 0x or 0X after the optional blanks and sign. Up to 32 bits are read as a
// two's-complement pattern, then the sign is applied with wraparound: "$FFFFFFFF" is -1,
// "-$FFFFFFFF" is 1, and "-$80000000" stays kMin.
void addHexRows() {
    accept("hex: dollar", "$C", 12);
    accept("hex: small x", "xC", 12);
    accept("hex: capital X", "XC", 12);
    accept("hex: 0x", "0xC", 12);
    accept("hex: 0X", "0XC", 12);
    accept("hex: lower case digits", "$abcdef", 0xabcdef);
    accept("hex: mixed case digits", "0xDeAdBeF", 0xdeadbef);
    accept("hex: all decimal digits", "$1234567", 0x1234567);
    accept("hex: zero", "$0", 0);
    accept("hex: 0x0", "0x0", 0);
    accept("hex: leading zeros", "$000000000C", 12);
    accept("hex: leading blanks", "  $10", 16);
    accept("hex: plus sign", "+$C", 12);
    accept("hex: minus sign", "-$C", -12);
    accept("hex: minus 0x", "-0x1", -1);
    accept("hex: blanks and minus", "  -x10", -16);
    accept("hex: largest positive", "$7FFFFFFF", kMax);
    accept("hex: all bits set", "$FFFFFFFF", -1);
    accept("hex: sign bit only", "$80000000", kMin);
    accept("hex: negated all bits", "-$FFFFFFFF", 1);
    accept("hex: negated sign bit", "-$80000000", kMin);
    accept("hex: negated largest positive", "-$7FFFFFFF", -kMax);
    // Ten digits, but only 32 significant bits after the two leading zeros, so the value is the
    // same as "$FFFFFFFF".
    accept("hex: 32 bits after zeros", "0x00FFFFFFFF", -1);
    reject("hex: dollar alone", "$");
    reject("hex: x alone", "x");
    reject("hex: X alone", "X");
    reject("hex: 0x alone", "0x");
    reject("hex: minus dollar", "-$");
    reject("hex: plus 0x", "+0x");
    // One significant bit beyond 32 is rejected whether or not a minus follows.
    reject("hex: 33 bits", "$100000000");
    reject("hex: 33 bits negated", "-$100000000");
    reject("hex: far too many digits", "$FFFFFFFFFFFFFFFFF");
    reject("hex: non hex letter", "$G");
    reject("hex: non hex after digit", "0x1g");
    reject("hex: blank after prefix", "$ C");
    reject("hex: double prefix", "$$C");
    reject("hex: 0x then dollar", "0x$C");
    reject("hex: x doubled", "0xx1");
    // Only a single 0 may stand before the x.
    reject("hex: two leading zeros", "00x1");
    reject("hex: zero then dollar", "0$C");
    reject("hex: sign after prefix", "$-1");
    reject("hex: minus after 0x", "0x-1");
    reject("hex: trailing blank", "$C ");
    reject("hex: hash prefix", "#C");
    reject("hex: h suffix", "0Ch");
    reject("hex: binary prefix", "0b101");
    // Hex letters are accepted only after a prefix.
    reject("hex: letters without prefix", "FF");
    reject("hex: digit then x", "1x");
}

// Only the ASCII space counts as a blank; tab, newline, carriage return or NUL anywhere rejects
// the text, and so do trailing blanks.
void addMalformedRows() {
    reject("malformed: empty", "");
    reject("malformed: one blank", " ");
    reject("malformed: blanks only", "     ");
    reject("malformed: letters", "abc");
    reject("malformed: letter after digits", "12a");
    reject("malformed: letter ahead of digits", "a12");
    reject("malformed: leading tab", "\t5");
    reject("malformed: trailing tab", "5\t");
    reject("malformed: tab only", "\t");
    reject("malformed: leading newline", "\n5");
    reject("malformed: trailing newline", "5\n");
    reject("malformed: carriage return", "5\r");
    // QString carries its own length, so the NUL is part of the text; a parser stopping at NUL
    // would wrongly accept "12".
    reject("malformed: trailing nul", QStringLiteral("12") + QChar(0));
    reject("malformed: nul inside", QStringLiteral("1") + QChar(0) + QStringLiteral("2"));
    reject("malformed: leading nul", QChar(0) + QStringLiteral("5"));
    reject("malformed: parenthesised", "(5)");
    reject("malformed: equation", "3+4");
}

// Only ASCII digits, signs and prefixes count; look-alikes from other scripts, fullwidth forms and
// non-ASCII spaces must all fail.
void addNonAsciiRows() {
    reject("unicode: arabic-indic digits", utf16(u"\u0661\u0662"));
    reject("unicode: fullwidth digits", utf16(u"\uFF11\uFF12"));
    reject("unicode: fullwidth after ascii", utf16(u"1\uFF12"));
    reject("unicode: devanagari digit", utf16(u"\u0967"));
    reject("unicode: superscript two", utf16(u"\u00B2"));
    reject("unicode: emoji", utf16(u"\U0001F600"));
    reject("unicode: digit then emoji", utf16(u"5\U0001F600"));
    // A high surrogate with no low surrogate after it, so the text is not well-formed UTF-16.
    reject("unicode: lone high surrogate", QChar(0xD83D) + QStringLiteral("5"));
    reject("unicode: minus sign", utf16(u"\u22125"));
    reject("unicode: fullwidth plus", utf16(u"\uFF0B5"));
    reject("unicode: no-break space", utf16(u"\u00A05"));
    reject("unicode: ideographic space", utf16(u"\u30005"));
    reject("unicode: fullwidth dollar", utf16(u"\uFF04C"));
    reject("unicode: fullwidth hex digit", utf16(u"$\uFF23"));
    // Each of these has the low byte of an ASCII character the grammar accepts.
    reject("unicode: low byte of digit", utf16(u"\u0135"));
    reject("unicode: low byte of blank", utf16(u"\u01205"));
    reject("unicode: low byte of minus", utf16(u"\u012D5"));
    reject("unicode: low byte of dollar", utf16(u"\u0124C"));
    reject("unicode: low byte of hex letter", utf16(u"$\u0143"));
}

// Ten thousand repeats check that leading zeros or blanks of any length stay harmless, while long
// digit runs overflow and are rejected rather than wrapping.
void addLongRows() {
    accept("long: zeros then digit", repeated("", '0', 10000, "7"), 7);
    accept("long: minus zeros then int min", repeated("-", '0', 10000, "2147483648"), kMin);
    accept("long: blanks then digit", repeated("", ' ', 10000, "5"), 5);
    accept("long: hex zeros then digit", repeated("$", '0', 10000, "C"), 12);
    reject("long: one then zeros", repeated("1", '0', 10000, ""));
    reject("long: minus nines", repeated("-", '9', 10000, ""));
    reject("long: hex Fs", repeated("$", 'F', 10000, ""));
    reject("long: blanks only", repeated("", ' ', 10000, ""));
    reject("long: digit then blanks", repeated("5", ' ', 10000, ""));
    reject("long: digits then letter", repeated("", '1', 10000, "a"));
}

} // namespace

// Only private slots run as tests; checkTextToInt is an ordinary private method, so QTest does not
// invoke it on its own.
class TestNumberText : public QObject {
    Q_OBJECT

  private:
    // Compares acceptance first and dereferences only for accepted rows, because rejected rows
    // carry a placeholder value.
    void checkTextToInt() {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QFETCH(qint32, value);
        const std::optional<std::int32_t> parsed = textToInt(viewOf(text));
        QCOMPARE(parsed.has_value(), accepted);
        if (accepted)
            QCOMPARE(*parsed, value);
    }

  private slots:
    // QTest pairs each slot with the same-named _data slot, and the columns must exist before any
    // row is added.
    void decimal_data() {
        addTextColumns();
        addDecimalRows();
    }
    void decimal() { checkTextToInt(); }

    void hexadecimal_data() {
        addTextColumns();
        addHexRows();
    }
    void hexadecimal() { checkTextToInt(); }

    void malformed_data() {
        addTextColumns();
        addMalformedRows();
    }
    void malformed() { checkTextToInt(); }

    void nonAscii_data() {
        addTextColumns();
        addNonAsciiRows();
    }
    void nonAscii() { checkTextToInt(); }

    void longTexts_data() {
        addTextColumns();
        addLongRows();
    }
    void longTexts() { checkTextToInt(); }

    // Every text above, handed over as UTF-8 bytes, must be judged as its UTF-16 form is.
    void byteOverloadAgrees_data() {
        // The long rows are not added, so this comparison covers only the four shorter groups.
        addTextColumns();
        addDecimalRows();
        addHexRows();
        addMalformedRows();
        addNonAsciiRows();
    }
    void byteOverloadAgrees() {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QFETCH(qint32, value);
        // Non-ASCII text becomes multi-byte UTF-8 sequences; every byte in them is 0x80 or above,
        // so none is an ASCII digit, sign or prefix.
        const QByteArray bytes = text.toUtf8();
        const std::optional<std::int32_t> parsed = textToInt(viewOf(bytes));
        // Comparing the whole optionals first catches any difference between the two overloads, in
        // acceptance or in value, before checking the table's expectation.
        QCOMPARE(parsed, textToInt(viewOf(text)));
        QCOMPARE(parsed.has_value(), accepted);
        if (accepted)
            QCOMPARE(*parsed, value);
    }

    // Bytes a settings file may hold that no valid UTF-16 text produces.
    void rawBytes_data() {
        // The input here is a QByteArray, so this table cannot reuse addTextColumns.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<qint32>("value");
        QTest::newRow("plain") << QByteArray("  -42") << true << -42;
        QTest::newRow("hex") << QByteArray("$FFFFFFFF") << true << -1;
        // 0x80 and 0xff cannot start a UTF-8 character, so these bytes are invalid on their own.
        QTest::newRow("lone 0x80") << QByteArray("\x80") << false << 0;
        QTest::newRow("lone 0xff") << QByteArray("\xff") << false << 0;
        QTest::newRow("0xff after digit") << QByteArray("1\xff") << false << 0;
        // 0xb1, 0xb0, 0xa0, 0xad, 0xa4 and 0xc3 each have the low seven bits of '1', '0', space,
        // '-', '$' and 'C'; for example 0xb0 & 0x7f is 0x30, '0'. A parser that dropped the high
        // bit would accept these rows.
        QTest::newRow("0xb1 ahead of digit") << QByteArray("\xb1"
                                                           "5")
                                             << false << 0;
        QTest::newRow("0xb0 as digit") << QByteArray("1\xb0") << false << 0;
        QTest::newRow("0xa0 as blank") << QByteArray("\xa0"
                                                     "5")
                                       << false << 0;
        QTest::newRow("0xad as minus") << QByteArray("\xad"
                                                     "5")
                                       << false << 0;
        QTest::newRow("0xa4 as dollar") << QByteArray("\xa4"
                                                      "C")
                                        << false << 0;
        QTest::newRow("0xc3 as hex digit") << QByteArray("$\xc3") << false << 0;
        // 0xc3 opens a two-byte UTF-8 sequence, but the data ends before its second byte.
        QTest::newRow("truncated utf-8") << QByteArray("5\xc3") << false << 0;
        // The explicit length 3 keeps the NUL; QByteArray("12\0") would stop at the NUL and give
        // just "12".
        QTest::newRow("embedded nul") << QByteArray("12\0", 3) << false << 0;
    }
    void rawBytes() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, accepted);
        QFETCH(qint32, value);
        const std::optional<std::int32_t> parsed = textToInt(viewOf(bytes));
        QCOMPARE(parsed.has_value(), accepted);
        if (accepted)
            QCOMPARE(*parsed, value);
    }

    // decimalText returns a std::string; these rows require no grouping, a minus only for
    // negatives, and exact output at both int32 ends.
    void decimalText_data() {
        QTest::addColumn<qint32>("value");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("zero") << 0 << QByteArray("0");
        QTest::newRow("one digit") << 7 << QByteArray("7");
        QTest::newRow("negative") << -42 << QByteArray("-42");
        QTest::newRow("minus one") << -1 << QByteArray("-1");
        QTest::newRow("million without grouping") << 1000000 << QByteArray("1000000");
        QTest::newRow("negative million") << -1234567 << QByteArray("-1234567");
        QTest::newRow("int max") << kMax << QByteArray("2147483647");
        // The magnitude 2147483648 does not fit in qint32, so simply negating before formatting
        // cannot produce this text.
        QTest::newRow("int min") << kMin << QByteArray("-2147483648");
    }
    void decimalText() {
        QFETCH(qint32, value);
        QFETCH(QByteArray, expected);
        QCOMPARE(QByteArray::fromStdString(rechenfest::decimalText(value)), expected);
    }

    // A German locale would group thousands with dots if the formatting consulted it.
    void decimalTextIgnoresGlobalLocale() {
        // A default-constructed std::locale is a copy of the current global locale; it is saved
        // together with the C locale name so that both can be restored.
        const std::locale previousLocale;
        // Copied into a std::string because a later setlocale call may overwrite the buffer whose
        // pointer it returned.
        const std::string previousCLocale = std::setlocale(LC_ALL, nullptr);
        bool switched = false;
        // std::locale(name) throws std::runtime_error when the name is unknown; the names follow
        // different platform naming styles, and the first one that constructs wins.
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "German_Germany.1252"}) {
            try {
                std::locale::global(std::locale(name));
                std::setlocale(LC_ALL, name);
                switched = true;
                break;
            } catch (const std::runtime_error&) {
            }
        }
        // QSKIP leaves the function and reports the test as skipped, not passed.
        if (!switched)
            QSKIP("no German locale installed");

        // Both results are taken before the locales are restored, because a failing QCOMPARE
        // returns early and would otherwise leave the German locale global for later tests.
        const QByteArray million = QByteArray::fromStdString(rechenfest::decimalText(1000000));
        const QByteArray negative = QByteArray::fromStdString(rechenfest::decimalText(-1234567));
        std::locale::global(previousLocale);
        std::setlocale(LC_ALL, previousCLocale.c_str());
        QCOMPARE(million, QByteArray("1000000"));
        QCOMPARE(negative, QByteArray("-1234567"));
    }

    void decimalTextReadsBack_data() {
        QTest::addColumn<qint32>("value");
        // addRow with "%d" names each row after its value, e.g. "-2147483648".
        for (qint32 value : {kMin, kMin + 1, -1000000, -1, 0, 1, 99, 1000000, kMax - 1, kMax})
            QTest::addRow("%d", value) << value;
    }
    void decimalTextReadsBack() {
        QFETCH(qint32, value);
        // The std::string converts to std::string_view, so the round trip goes through the byte
        // overload of textToInt.
        const std::optional<std::int32_t> parsed = textToInt(rechenfest::decimalText(value));
        QVERIFY(parsed.has_value());
        QCOMPARE(*parsed, value);
    }

    // Expected behaviour: round to the nearest integer, send exact halves to the even neighbour,
    // clamp into int32 and map NaN to 0.
    void roundHalfEven_data() {
        constexpr double inf = std::numeric_limits<double>::infinity();
        QTest::addColumn<double>("value");
        QTest::addColumn<qint32>("expected");
        QTest::newRow("zero") << 0.0 << 0;
        QTest::newRow("negative zero") << -0.0 << 0;
        QTest::newRow("whole") << 59.0 << 59;
        QTest::newRow("below half") << 2.4 << 2;
        QTest::newRow("above half") << 2.6 << 3;
        QTest::newRow("two thirds") << 0.67 << 1;
        // This is the largest double below 0.5; adding 0.5 gives exactly 1.0 in double arithmetic,
        // so add-then-floor would wrongly round it up.
        QTest::newRow("just below half") << 0.49999999999999994 << 0;
        QTest::newRow("half to even zero") << 0.5 << 0;
        QTest::newRow("one and a half") << 1.5 << 2;
        // Ties go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4, as the rows around it
        // show.
        QTest::newRow("two and a half") << 2.5 << 2;
        QTest::newRow("three and a half") << 3.5 << 4;
        QTest::newRow("fifty-nine and a half") << 59.5 << 60;
        QTest::newRow("sixty and a half") << 60.5 << 60;
        QTest::newRow("negative below half") << -2.4 << -2;
        QTest::newRow("negative above half") << -2.6 << -3;
        QTest::newRow("negative half") << -0.5 << 0;
        QTest::newRow("negative two and a half") << -2.5 << -2;
        QTest::newRow("negative three and a half") << -3.5 << -4;
        // 2147483646.5 is exactly representable and ties down to the even 2147483646.
        QTest::newRow("half below int max") << 2147483646.5 << 2147483646;
        QTest::newRow("int max") << 2147483647.0 << kMax;
        QTest::newRow("just above int max") << 2147483647.4 << kMax;
        // The tie goes to the even 2147483648, which is beyond int32, so the result clamps to
        // kMax.
        QTest::newRow("half above int max") << 2147483647.5 << kMax;
        QTest::newRow("int min") << -2147483648.0 << kMin;
        // The even neighbour of -2147483647.5 is -2147483648, which is exactly kMin, so no
        // clamping is needed.
        QTest::newRow("half above int min") << -2147483647.5 << kMin;
        QTest::newRow("half below int min") << -2147483648.5 << kMin;
        // 2^52 + 1; above 2^52 every double is a whole number, so this is pure saturation with no
        // fraction to round.
        QTest::newRow("beyond 2^52") << 4503599627370497.0 << kMax;
        QTest::newRow("huge") << 1e300 << kMax;
        QTest::newRow("huge negative") << -1e300 << kMin;
        QTest::newRow("infinity") << inf << kMax;
        QTest::newRow("negative infinity") << -inf << kMin;
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << 0;
    }
    void roundHalfEven() {
        QFETCH(double, value);
        QFETCH(qint32, expected);
        QCOMPARE(rechenfest::roundHalfEven(value), expected);
    }
};

// QTEST_APPLESS_MAIN builds main without a QApplication; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_APPLESS_MAIN(TestNumberText)
#include "test_number_text.moc"
