/*
 * Tests the game's helpers for computing a problem's result and judging an answer, rolling scores
 * into a best and a rounded average, building the German label texts, and drawing seeded random
 * numbers. Most tests are data-driven: each row is fetched with QFETCH and fed to a single call.
 * scoreSequence plays a whole session through isNewBest, averageShown and averageText together.
 * The random tests reseed before drawing, so each run sees the same sequence and the checks repeat
 * exactly.
 */
#include "core/arithmetic.h"
#include "core/random.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTest>

#include <algorithm>
#include <limits>
#include <vector>

using rechenfest::Verdict;

namespace rechenfest {

// Lets QCOMPARE name the verdicts when they differ.
char* toString(Verdict verdict) {
    // QCOMPARE calls this on a mismatch and frees the result, so each branch returns its own
    // qstrdup copy.
    switch (verdict) {
    case Verdict::Wait:
        return qstrdup("Wait");
    case Verdict::Right:
        return qstrdup("Right");
    case Verdict::Wrong:
        return qstrdup("Wrong");
    }
    // Reached only for a value outside the three named verdicts.
    return qstrdup("invalid verdict");
}

} // namespace rechenfest

// Lets Verdict be a column type in judge_data.
Q_DECLARE_METATYPE(rechenfest::Verdict)

namespace {

// The 32-bit extremes test judge, averageScore and the random range at their limits.
constexpr qint32 kMin = std::numeric_limits<qint32>::min();
constexpr qint32 kMax = std::numeric_limits<qint32>::max();

// The labels are compared as raw bytes, so any difference in encoding shows.
QByteArray bytesOf(const std::string& text) {
    return QByteArray::fromStdString(text);
}

// Draws come one after another from the shared generator, so the seeding tests can compare a
// sequence drawn in one call with one split over two.
std::vector<qint32> draws(qint32 n, int count) {
    std::vector<qint32> values;
    for (int i = 0; i < count; ++i)
        values.push_back(rechenfest::randomBelow(n));
    return values;
}

} // namespace

class TestArithmetic : public QObject {
    Q_OBJECT

  private slots:
    void problemResult_data() {
        QTest::addColumn<qint32>("first");
        QTest::addColumn<qint32>("second");
        QTest::addColumn<bool>("multiplication");
        QTest::addColumn<qint32>("expected");
        QTest::newRow("sum") << 3 << 4 << false << 7;
        QTest::newRow("product") << 3 << 4 << true << 12;
        QTest::newRow("sum with zero") << 0 << 9 << false << 9;
        QTest::newRow("product with zero") << 0 << 9 << true << 0;
        QTest::newRow("product with one") << 1 << 9 << true << 9;
        QTest::newRow("sum of zeros") << 0 << 0 << false << 0;
        QTest::newRow("product of zeros") << 0 << 0 << true << 0;
        QTest::newRow("square") << 19 << 19 << true << 361;
        QTest::newRow("sum of equals") << 19 << 19 << false << 38;
        QTest::newRow("sum with negative") << -3 << 4 << false << 1;
        QTest::newRow("product with negative") << -3 << 4 << true << -12;
        // 46340 × 46340 = 2147395600, still below kMax of 2147483647, so the product fits in a
        // qint32.
        QTest::newRow("large product") << 46340 << 46340 << true << 2147395600;
    }
    void problemResult() {
        QFETCH(qint32, first);
        QFETCH(qint32, second);
        QFETCH(bool, multiplication);
        QFETCH(qint32, expected);
        QCOMPARE(rechenfest::problemResult(first, second, multiplication), expected);
    }

    // Every row agrees with a plain comparison: equal is Right, an answer below the result is Wait
    // and one above is Wrong, as 120 against 12 and −1 against −2 show.
    void judge_data() {
        QTest::addColumn<qint32>("answer");
        QTest::addColumn<qint32>("result");
        QTest::addColumn<Verdict>("expected");
        QTest::newRow("equal") << 12 << 12 << Verdict::Right;
        QTest::newRow("both zero") << 0 << 0 << Verdict::Right;
        QTest::newRow("first digit of result") << 1 << 12 << Verdict::Wait;
        QTest::newRow("one below") << 11 << 12 << Verdict::Wait;
        QTest::newRow("one above") << 13 << 12 << Verdict::Wrong;
        QTest::newRow("far above") << 120 << 12 << Verdict::Wrong;
        QTest::newRow("zero below result") << 0 << 5 << Verdict::Wait;
        QTest::newRow("above zero result") << 1 << 0 << Verdict::Wrong;
        QTest::newRow("negative answer waits") << -3 << 5 << Verdict::Wait;
        QTest::newRow("negative answer for zero") << -1 << 0 << Verdict::Wait;
        QTest::newRow("int min waits") << kMin << 0 << Verdict::Wait;
        QTest::newRow("int min is right") << kMin << kMin << Verdict::Right;
        QTest::newRow("int max above int min") << kMax << kMin << Verdict::Wrong;
        QTest::newRow("int max is right") << kMax << kMax << Verdict::Right;
        QTest::newRow("negative result above") << -1 << -2 << Verdict::Wrong;
        QTest::newRow("negative result below") << -3 << -2 << Verdict::Wait;
    }
    void judge() {
        QFETCH(qint32, answer);
        QFETCH(qint32, result);
        QFETCH(Verdict, expected);
        QCOMPARE(rechenfest::judge(answer, result), expected);
    }

    // Averages round half to even: 5/2 = 2.5 gives 2, 7/2 = 3.5 gives 4, −5/2 = −2.5 gives −2 and
    // kMax/2 = 1073741823.5 gives 1073741824; zero or negative attempts give 0.
    void averageScore_data() {
        QTest::addColumn<qint32>("sum");
        QTest::addColumn<qint32>("attempts");
        QTest::addColumn<qint32>("expected");
        QTest::newRow("exact") << 10 << 2 << 5;
        QTest::newRow("half down to even") << 5 << 2 << 2;
        QTest::newRow("half up to even") << 7 << 2 << 4;
        QTest::newRow("two thirds") << 2 << 3 << 1;
        QTest::newRow("one third") << 1 << 3 << 0;
        QTest::newRow("zero sum") << 0 << 4 << 0;
        QTest::newRow("no attempts") << 5 << 0 << 0;
        QTest::newRow("negative attempts") << 5 << -1 << 0;
        QTest::newRow("int max over one") << kMax << 1 << kMax;
        QTest::newRow("int max over two") << kMax << 2 << 1073741824;
        QTest::newRow("negative half to even") << -5 << 2 << -2;
    }
    void averageScore() {
        QFETCH(qint32, sum);
        QFETCH(qint32, attempts);
        QFETCH(qint32, expected);
        QCOMPARE(rechenfest::averageScore(sum, attempts), expected);
    }

    // Plays a session: each attempt's score is checked against the best so far, then added.
    void scoreSequence_data() {
        QTest::addColumn<qint32>("storedBest");
        QTest::addColumn<QList<qint32>>("scores");
        QTest::addColumn<QList<bool>>("newBests");
        QTest::addColumn<qint32>("best");
        QTest::addColumn<bool>("averageShown");
        QTest::addColumn<QByteArray>("average");
        QTest::newRow("single") << 0 << QList<qint32>{7} << QList<bool>{true} << 7 << true
                                << QByteArray("Durchschnitt 7 bei 1 Versuchen");
        QTest::newRow("half rounds down")
            << 0 << QList<qint32>{2, 3} << QList<bool>{true, true} << 3 << true
            << QByteArray("Durchschnitt 2 bei 2 Versuchen");
        QTest::newRow("half rounds up") << 0 << QList<qint32>{3, 4} << QList<bool>{true, true} << 4
                                        << true << QByteArray("Durchschnitt 4 bei 2 Versuchen");
        QTest::newRow("two thirds")
            << 0 << QList<qint32>{1, 1, 0} << QList<bool>{true, false, false} << 1 << true
            << QByteArray("Durchschnitt 1 bei 3 Versuchen");
        QTest::newRow("best then zero")
            << 0 << QList<qint32>{10, 0} << QList<bool>{true, false} << 10 << true
            << QByteArray("Durchschnitt 5 bei 2 Versuchen");
        QTest::newRow("only zeros") << 0 << QList<qint32>{0, 0} << QList<bool>{false, false} << 0
                                    << false << QByteArray("Durchschnitt 0 bei 2 Versuchen");
        QTest::newRow("tie") << 0 << QList<qint32>{5, 5} << QList<bool>{true, false} << 5 << true
                             << QByteArray("Durchschnitt 5 bei 2 Versuchen");
        QTest::newRow("four attempts, half to even")
            << 0 << QList<qint32>{1, 2, 3, 4} << QList<bool>{true, true, true, true} << 4 << true
            << QByteArray("Durchschnitt 2 bei 4 Versuchen");
        QTest::newRow("stored best beaten later")
            << 8 << QList<qint32>{5, 9, 9} << QList<bool>{false, true, false} << 9 << true
            << QByteArray("Durchschnitt 8 bei 3 Versuchen");
        QTest::newRow("stored best tied") << 6 << QList<qint32>{6} << QList<bool>{false} << 6
                                          << true << QByteArray("Durchschnitt 6 bei 1 Versuchen");
    }
    void scoreSequence() {
        QFETCH(qint32, storedBest);
        QFETCH(QList<qint32>, scores);
        QFETCH(QList<bool>, newBests);
        QFETCH(qint32, best);
        QFETCH(bool, averageShown);
        QFETCH(QByteArray, average);

        // The running best starts from the stored one: in "stored best beaten later" 5 does not
        // beat 8, 9 does, and the second 9 only ties; the sum 23 over 3 attempts rounds to 8.
        qint32 currentBest = storedBest;
        qint32 sum = 0;
        qint32 attempts = 0;
        QList<bool> observedNewBests;
        for (qint32 score : scores) {
            const bool newBest = rechenfest::isNewBest(score, currentBest);
            observedNewBests.append(newBest);
            if (newBest)
                currentBest = score;
            sum += score;
            ++attempts;
        }
        QCOMPARE(observedNewBests, newBests);
        QCOMPARE(currentBest, best);
        // Only the all-zero session hides its average, yet its text is still built and checked.
        QCOMPARE(rechenfest::averageShown(sum), averageShown);
        // Attempts count every score, zeros included, so "best then zero" averages 10 over 2 to 5.
        QCOMPARE(bytesOf(rechenfest::averageText(sum, attempts)), average);
    }

    // Only a strictly greater score is a new best; a tie, even 0 against 0, is not.
    void isNewBest_data() {
        QTest::addColumn<qint32>("score");
        QTest::addColumn<qint32>("best");
        QTest::addColumn<bool>("expected");
        QTest::newRow("greater") << 8 << 7 << true;
        QTest::newRow("tie") << 7 << 7 << false;
        QTest::newRow("smaller") << 6 << 7 << false;
        QTest::newRow("zero against zero") << 0 << 0 << false;
        QTest::newRow("first point") << 1 << 0 << true;
    }
    void isNewBest() {
        QFETCH(qint32, score);
        QFETCH(qint32, best);
        QFETCH(bool, expected);
        QCOMPARE(rechenfest::isNewBest(score, best), expected);
    }

    // The labels are compared as UTF-8 bytes, so a wrongly encoded umlaut shows up here.
    void labels_data() {
        QTest::addColumn<QByteArray>("actual");
        QTest::addColumn<QByteArray>("expected");
        // The expected label has two spaces after the colon.
        QTest::newRow("best") << bytesOf(rechenfest::bestText(7)) << QByteArray("Bester:  7");
        QTest::newRow("best zero") << bytesOf(rechenfest::bestText(0)) << QByteArray("Bester:  0");
        QTest::newRow("best large")
            << bytesOf(rechenfest::bestText(1234567)) << QByteArray("Bester:  1234567");
        QTest::newRow("average") << bytesOf(rechenfest::averageText(5, 2))
                                 << QByteArray("Durchschnitt 2 bei 2 Versuchen");
        QTest::newRow("average of many") << bytesOf(rechenfest::averageText(12000, 1000))
                                         << QByteArray("Durchschnitt 12 bei 1000 Versuchen");
        // Seconds round half to even, so 59.5 shows 60 and 0.5 shows 0; an overshoot below zero
        // such as −0.3 shows 0 s.
        QTest::newRow("countdown whole")
            << bytesOf(rechenfest::countdownText(59.0)) << QByteArray("59 s");
        QTest::newRow("countdown below half")
            << bytesOf(rechenfest::countdownText(59.4)) << QByteArray("59 s");
        QTest::newRow("countdown half to even up")
            << bytesOf(rechenfest::countdownText(59.5)) << QByteArray("60 s");
        QTest::newRow("countdown half to even down")
            << bytesOf(rechenfest::countdownText(0.5)) << QByteArray("0 s");
        QTest::newRow("countdown zero")
            << bytesOf(rechenfest::countdownText(0.0)) << QByteArray("0 s");
        QTest::newRow("countdown overshoot")
            << bytesOf(rechenfest::countdownText(-0.3)) << QByteArray("0 s");
        // The expected bytes are written as escapes so the comparison checks the label's exact
        // UTF-8 encoding.
        QTest::newRow("solution") << bytesOf(rechenfest::solutionText(12))
                                  << QByteArray("L\xC3\xB6sung: 12");
        QTest::newRow("solution negative")
            << bytesOf(rechenfest::solutionText(-5)) << QByteArray("L\xC3\xB6sung: -5");
        QTest::newRow("right count")
            << bytesOf(rechenfest::rightCountText(3)) << QByteArray("Richtig: 3");
        QTest::newRow("right count zero")
            << bytesOf(rechenfest::rightCountText(0)) << QByteArray("Richtig: 0");
    }
    void labels() {
        QFETCH(QByteArray, actual);
        QFETCH(QByteArray, expected);
        QCOMPARE(actual, expected);
    }

    // Reseeding with 42 restarts the sequence, and 100 plus 100 draws in two calls must equal 200
    // in one, so the generator's state carries over between calls; seed 43 must give a different
    // 200.
    void sameSeedSameSequence() {
        rechenfest::seedRandom(42);
        const std::vector<qint32> first = draws(1000, 200);
        rechenfest::seedRandom(42);
        const std::vector<qint32> firstHalf = draws(1000, 100);
        const std::vector<qint32> secondHalf = draws(1000, 100);
        QVERIFY(std::equal(firstHalf.begin(), firstHalf.end(), first.begin()));
        QVERIFY(std::equal(secondHalf.begin(), secondHalf.end(), first.begin() + 100));

        rechenfest::seedRandom(43);
        QVERIFY(draws(1000, 200) != first);
    }

    void degenerateRange_data() {
        QTest::addColumn<qint32>("n");
        QTest::newRow("one") << 1;
        // Any n of 1 or less, down to kMin, must draw 0 every time.
        QTest::newRow("zero") << 0;
        QTest::newRow("negative") << -5;
        QTest::newRow("int min") << kMin;
    }
    void degenerateRange() {
        QFETCH(qint32, n);
        rechenfest::seedRandom(7);
        for (qint32 value : draws(n, 1000))
            QCOMPARE(value, 0);
    }

    void staysBelow_data() {
        QTest::addColumn<qint32>("n");
        QTest::newRow("two") << 2;
        QTest::newRow("seven") << 7;
        QTest::newRow("twenty") << 20;
        // kMax tests the top of the range, where each draw must still stay below n.
        QTest::newRow("int max") << kMax;
    }
    void staysBelow() {
        QFETCH(qint32, n);
        rechenfest::seedRandom(11);
        for (qint32 value : draws(n, 5000)) {
            QVERIFY2(value >= 0 && value < n, qPrintable(QString::number(value)));
        }
    }

    void coversEveryValue_data() {
        QTest::addColumn<qint32>("n");
        QTest::newRow("two") << 2;
        QTest::newRow("twenty") << 20;
    }
    void coversEveryValue() {
        QFETCH(qint32, n);
        // A fixed seed makes the outcome the same on every run; 5000 draws over 20 values average
        // 250 per value, so each should appear.
        rechenfest::seedRandom(2024);
        std::vector<int> hits(static_cast<std::size_t>(n), 0);
        for (qint32 value : draws(n, 5000)) {
            // The range check comes first, so an out-of-range value fails the test before it could
            // index outside hits.
            QVERIFY2(value >= 0 && value < n, qPrintable(QString::number(value)));
            ++hits[static_cast<std::size_t>(value)];
        }
        for (qint32 value = 0; value < n; ++value)
            QVERIFY2(hits[static_cast<std::size_t>(value)] > 0, qPrintable(QString::number(value)));
    }
};

// No application object is created, since these tests use no event loop.
QTEST_APPLESS_MAIN(TestArithmetic)
#include "test_arithmetic.moc"
