/*
 * Checks how alignChildren lays out a parent's children and how large a parent neededExtent asks
 * for. Each test builds AlignedChild values with the child helper, runs a layout pass at a given
 * parent size and compares the bounds written back into the same vector. The cases cover the order
 * in which kinds claim the parent's edges, the order of siblings of one kind, centring arithmetic,
 * fixed-height children and repeated passes over one vector. The neededExtent test then lays the
 * children out at the size it returned, so the two functions are checked against each other.
 */
#include "core/alignment.h"

#include <QTest>

#include <vector>

using rechenfest::Align;
using rechenfest::alignChildren;
using rechenfest::AlignedChild;
using rechenfest::Box;
using rechenfest::Extent;
using rechenfest::Margins;

// These declarations let QTest::addColumn and QFETCH carry the layout types, including whole
// vectors of children and extents, through data rows.
Q_DECLARE_METATYPE(rechenfest::Align)
Q_DECLARE_METATYPE(rechenfest::Box)
Q_DECLARE_METATYPE(rechenfest::Margins)
Q_DECLARE_METATYPE(rechenfest::Extent)
Q_DECLARE_METATYPE(std::vector<rechenfest::AlignedChild>)
Q_DECLARE_METATYPE(std::vector<rechenfest::Extent>)

namespace rechenfest {
// QCOMPARE finds these overloads by argument-dependent lookup in namespace rechenfest and prints
// them when two values differ; the test framework frees the returned copy.
char* toString(const Extent& e) {
    return QTest::toString(QString("%1x%2").arg(e.width).arg(e.height));
}
// "(90,45 20x10)" reads as x 90, y 45, width 20, height 10.
char* toString(const Box& b) {
    return QTest::toString(QString("(%1,%2 %3x%4)").arg(b.x).arg(b.y).arg(b.width).arg(b.height));
}
} // namespace rechenfest

namespace {

// Fills AlignedChild in member order align, bounds, margins, fixedHeight, so rows that give no
// margins get empty ones and a free height.
AlignedChild child(Align align, Box bounds, Margins margins = {}, bool fixedHeight = false) {
    return {align, bounds, margins, fixedHeight};
}

} // namespace

class TestAlignment : public QObject {
    Q_OBJECT

  private slots:
    void kindsTakeTheirTurnInOrderNotInStoredOrder();
    void siblingsOfOneKind_data();
    void siblingsOfOneKind();
    void centredSlotTruncatesTowardZero_data();
    void centredSlotTruncatesTowardZero();
    void fixedHeightChild_data();
    void fixedHeightChild();
    void scoreRowSpansItsFullHeightBesideATopChild();
    void laterPassesKeepTheFirstPassesOrder();
    void neededExtent_data();
    void neededExtent();
};

void TestAlignment::kindsTakeTheirTurnInOrderNotInStoredOrder() {
    // Stored in reverse: a pass that went by stored order would put Center and Client first.
    std::vector<AlignedChild> c{
        child(Align::Center, {0, 0, 20, 10}),  child(Align::Contents, {5, 5, 1, 1}),
        child(Align::Client, {0, 0, 1, 1}),    child(Align::Right, {0, 0, 10, 1}),
        child(Align::Left, {0, 0, 10, 1}),     child(Align::Bottom, {0, 0, 1, 10}),
        child(Align::Top, {0, 0, 1, 10}),      child(Align::MostRight, {0, 0, 10, 1}),
        child(Align::MostLeft, {0, 0, 10, 1}), child(Align::MostBottom, {0, 0, 1, 10}),
        child(Align::MostTop, {0, 0, 1, 10}),  child(Align::None, {3, 4, 5, 6}),
    };
    // Each kind works inside what earlier kinds left: the Most rows take 10 at top and bottom, the
    // Most columns 10 at each side of the 80 between them, then Top, Bottom, Left and Right repeat
    // this inside, leaving Client 160 × 60 at (20,20).
    alignChildren(200, 100, c);

    QCOMPARE(c[10].bounds, (Box{0, 0, 200, 10}));  // MostTop
    QCOMPARE(c[9].bounds, (Box{0, 90, 200, 10}));  // MostBottom
    QCOMPARE(c[8].bounds, (Box{0, 10, 10, 80}));   // MostLeft
    QCOMPARE(c[7].bounds, (Box{190, 10, 10, 80})); // MostRight
    QCOMPARE(c[6].bounds, (Box{10, 10, 180, 10})); // Top
    QCOMPARE(c[5].bounds, (Box{10, 80, 180, 10})); // Bottom
    QCOMPARE(c[4].bounds, (Box{10, 20, 10, 60}));  // Left
    QCOMPARE(c[3].bounds, (Box{180, 20, 10, 60})); // Right
    QCOMPARE(c[2].bounds, (Box{20, 20, 160, 60})); // Client
    QCOMPARE(c[1].bounds, (Box{0, 0, 200, 100}));  // Contents ignores what the others took
    // Centring 20 × 10 in Client's 160 × 60 at (20,20) gives x = 20 + (160 − 20) / 2 = 90 and y =
    // 20 + (60 − 10) / 2 = 45.
    QCOMPARE(c[0].bounds, (Box{90, 45, 20, 10}));  // Center, in what Client left
    QCOMPARE(c[11].bounds, (Box{3, 4, 5, 6}));     // unaligned: untouched
}

// Top and Left put the child with the smaller y or x at the edge, Bottom and Right the one with
// the larger bottom or right edge; on a tie Top and Left keep stored order, while Bottom and Right
// put the later-stored child outermost.
void TestAlignment::siblingsOfOneKind_data() {
    // Two siblings of one kind, the first 10 thick and the second 20; which lies at the edge?
    QTest::addColumn<Align>("kind");
    QTest::addColumn<Box>("first");
    QTest::addColumn<Box>("second");
    QTest::addColumn<bool>("firstAtEdge");

    QTest::newRow("top: higher edge first")
        << Align::Top << Box{0, 50, 1, 10} << Box{0, 0, 1, 20} << false;
    QTest::newRow("top: tie, stored order")
        << Align::Top << Box{0, 0, 1, 10} << Box{0, 0, 1, 20} << true;
    QTest::newRow("most top: tie, stored order")
        << Align::MostTop << Box{0, 0, 1, 10} << Box{0, 0, 1, 20} << true;
    QTest::newRow("left: leftmost first")
        << Align::Left << Box{40, 0, 10, 1} << Box{10, 0, 20, 1} << false;
    QTest::newRow("left: tie, stored order")
        << Align::Left << Box{0, 0, 10, 1} << Box{0, 0, 20, 1} << true;
    QTest::newRow("most left: tie, stored order")
        << Align::MostLeft << Box{0, 0, 10, 1} << Box{0, 0, 20, 1} << true;
    QTest::newRow("bottom: lowest bottom edge first")
        << Align::Bottom << Box{0, 90, 1, 10} << Box{0, 30, 1, 20} << true;
    QTest::newRow("bottom: tie, later-stored first")
        << Align::Bottom << Box{0, 90, 1, 10} << Box{0, 80, 1, 20} << false;
    QTest::newRow("most bottom: tie, later-stored first")
        << Align::MostBottom << Box{0, 90, 1, 10} << Box{0, 80, 1, 20} << false;
    QTest::newRow("right: rightmost edge first")
        << Align::Right << Box{90, 0, 10, 1} << Box{0, 0, 20, 1} << true;
    QTest::newRow("right: tie, later-stored first")
        << Align::Right << Box{90, 0, 10, 1} << Box{80, 0, 20, 1} << false;
    QTest::newRow("most right: tie, later-stored first")
        << Align::MostRight << Box{90, 0, 10, 1} << Box{80, 0, 20, 1} << false;
}

void TestAlignment::siblingsOfOneKind() {
    QFETCH(Align, kind);
    QFETCH(Box, first);
    QFETCH(Box, second);
    QFETCH(bool, firstAtEdge);

    std::vector<AlignedChild> c{child(kind, first), child(kind, second)};
    alignChildren(100, 100, c);

    const Box& atEdge = firstAtEdge ? c[0].bounds : c[1].bounds;
    const Box& inner = firstAtEdge ? c[1].bounds : c[0].bounds;
    // The outer child must touch the parent's edge at 0 or 100 and the inner one must start
    // exactly where it ends; the default branch covers Right and MostRight.
    switch (kind) {
    case Align::Top:
    case Align::MostTop:
        QCOMPARE(atEdge.y, 0);
        QCOMPARE(inner.y, atEdge.bottom());
        break;
    case Align::Bottom:
    case Align::MostBottom:
        QCOMPARE(atEdge.bottom(), 100);
        QCOMPARE(inner.bottom(), atEdge.y);
        break;
    case Align::Left:
    case Align::MostLeft:
        QCOMPARE(atEdge.x, 0);
        QCOMPARE(inner.x, atEdge.right());
        break;
    default:
        QCOMPARE(atEdge.right(), 100);
        QCOMPARE(inner.right(), atEdge.x);
        break;
    }
}

// The spare room is halved with integer division: 81 spare across 101 gives 40, and −5 spare when
// 15 must fit in 10 gives −2, where a floor would give −3.
void TestAlignment::centredSlotTruncatesTowardZero_data() {
    QTest::addColumn<int>("parentWidth");
    QTest::addColumn<int>("parentHeight");
    QTest::addColumn<Box>("own");
    QTest::addColumn<Margins>("margins");
    QTest::addColumn<Box>("expected");

    QTest::newRow("even spare") << 100 << 50 << Box{0, 0, 20, 10} << Margins{}
                                << Box{40, 20, 20, 10};
    QTest::newRow("odd spare: half cut down")
        << 101 << 51 << Box{0, 0, 20, 10} << Margins{} << Box{40, 20, 20, 10};
    QTest::newRow("negative odd spare: half cut toward zero, not floored")
        << 10 << 10 << Box{0, 0, 15, 15} << Margins{} << Box{-2, -2, 15, 15};
    // The result matches margins read as left, top, right, bottom: the slot is 90 × 44 from (3,1),
    // so x = 3 + (90 − 20) / 2 = 38 and y = 1 + (44 − 10) / 2 = 18.
    QTest::newRow("margins belong to the slot")
        << 100 << 50 << Box{0, 0, 20, 10} << Margins{3, 1, 7, 5} << Box{38, 18, 20, 10};
}

void TestAlignment::centredSlotTruncatesTowardZero() {
    QFETCH(int, parentWidth);
    QFETCH(int, parentHeight);
    QFETCH(Box, own);
    QFETCH(Margins, margins);
    QFETCH(Box, expected);

    std::vector<AlignedChild> c{child(Align::Center, own, margins)};
    alignChildren(parentWidth, parentHeight, c);
    QCOMPARE(c[0].bounds, expected);
}

void TestAlignment::fixedHeightChild_data() {
    // A slider-like child 19 high with margins of 10 in a parent 100 × 54: the slot inside the
    // margins is 34 high, so centring leaves 15 spare and puts the child 8 (7.5 rounded) lower.
    QTest::addColumn<Align>("kind");
    QTest::addColumn<int>("parentHeight");
    QTest::addColumn<int>("expectedY");

    QTest::newRow("left: centred") << Align::Left << 54 << 18;
    QTest::newRow("right: centred") << Align::Right << 54 << 18;
    QTest::newRow("most left: centred") << Align::MostLeft << 54 << 18;
    QTest::newRow("most right: centred") << Align::MostRight << 54 << 18;
    QTest::newRow("client: top of the slot") << Align::Client << 54 << 10;
    // A parent 30 high leaves a slot only 10 high, so centring the 19-high child would give a
    // negative offset; the expected y of 10 keeps it at the slot's top.
    QTest::newRow("left, slot too low: never above it") << Align::Left << 30 << 10;
}

void TestAlignment::fixedHeightChild() {
    QFETCH(Align, kind);
    QFETCH(int, parentHeight);
    QFETCH(int, expectedY);

    std::vector<AlignedChild> c{child(kind, {0, 0, 30, 19}, {10, 10, 10, 10}, true)};
    alignChildren(100, parentHeight, c);
    QCOMPARE(c[0].bounds.y, expectedY);
    QCOMPARE(c[0].bounds.height, 19);
}

void TestAlignment::scoreRowSpansItsFullHeightBesideATopChild() {
    // The score labels' kinds with a top strip added: the Most* labels keep the whole height,
    // the client label gets only what the strip leaves.
    std::vector<AlignedChild> c{
        child(Align::MostRight, {440, 10, 151, 63}, {0, 10, 10, 0}),
        child(Align::MostLeft, {10, 10, 175, 63}, {10, 10, 0, 0}),
        child(Align::Client, {185, 10, 255, 63}, {0, 10, 0, 0}),
        child(Align::Top, {0, 0, 601, 20}),
    };
    // Both Most labels span 73 less their top margin of 10; the Top strip then lies between them,
    // from 185 to 440, so it is 255 wide, and Client starts below the 20-high strip plus its own
    // margin, at y 30, leaving 73 − 30 = 43.
    alignChildren(601, 73, c);
    QCOMPARE(c[0].bounds, (Box{440, 10, 151, 63}));
    QCOMPARE(c[1].bounds, (Box{10, 10, 175, 63}));
    QCOMPARE(c[3].bounds, (Box{185, 0, 255, 20}));
    QCOMPARE(c[2].bounds, (Box{185, 30, 255, 43}));
}

void TestAlignment::laterPassesKeepTheFirstPassesOrder() {
    // The bottom rows of the window, stored out of order; shrinking and growing again must give
    // back the first arrangement.
    std::vector<AlignedChild> c{
        child(Align::Bottom, {10, 592, 581, 105}, {10, 10, 10, 10}),
        child(Align::Bottom, {0, 777, 601, 53}),
        child(Align::Bottom, {0, 830, 601, 53}),
        child(Align::Bottom, {10, 707, 581, 70}, {10, 0, 10, 0}),
        child(Align::Client, {0, 175, 601, 367}, {0, 0, 0, 40}),
    };
    // At 883 the Bottom rows stack upward: c[2] ends at 883, c[1] at 830, c[3] at 777, and c[0],
    // with margins of 10, ends at 697 and so starts at 592.
    alignChildren(601, 883, c);
    std::vector<Box> first;
    for (const auto& k : c) {
        first.push_back(k.bounds);
    }
    QCOMPARE(first[0], (Box{10, 592, 581, 105}));
    QCOMPARE(first[3], (Box{10, 707, 581, 70}));

    // Shrinking to 600 moves every Bottom child; since siblings of one kind are ordered by their
    // edges, the pass back to 883 must rebuild the first order from these moved positions.
    alignChildren(601, 600, c);
    QCOMPARE(c[2].bounds.bottom(), 600);
    alignChildren(601, 883, c);
    for (std::size_t i = 0; i < c.size(); ++i) {
        QCOMPARE(c[i].bounds, first[i]);
    }
}

void TestAlignment::neededExtent_data() {
    QTest::addColumn<std::vector<AlignedChild>>("children");
    QTest::addColumn<std::vector<Extent>>("needs");
    QTest::addColumn<Extent>("parent");

    // A slider row: caption and value beside the slider, which needs 30 across and 19 down.
    QTest::newRow("row of left children beside a client")
        << std::vector{child(Align::Left, {0, 0, 80, 9}, {10, 0, 0, 0}),
                       child(Align::Left, {90, 0, 40, 9}, {10, 0, 0, 0}),
                       child(Align::Client, {0, 0, 1, 19}, {10, 10, 10, 10}, true)}
        << std::vector<Extent>{{80, 50}, {40, 20}, {30, 19}} << Extent{190, 50};
    // Rows keep their heights; the client between them needs 7 more; the widest row counts.
    QTest::newRow("rows stack their kept heights")
        << std::vector{child(Align::Top, {0, 0, 1, 10}), child(Align::Bottom, {0, 0, 1, 20}),
                       child(Align::Client, {0, 0, 1, 1}, {0, 0, 0, 40})}
        << std::vector<Extent>{{300, 10}, {50, 20}, {5, 7}} << Extent{300, 77};
    // A right child spans the height below the rows that came first; a centred one keeps its
    // size in what the others left.
    QTest::newRow("left and right below the rows above")
        << std::vector{child(Align::Right, {0, 0, 20, 1}), child(Align::MostTop, {0, 0, 1, 10}),
                       child(Align::Center, {0, 0, 30, 30})}
        << std::vector<Extent>{{20, 15}, {0, 10}, {0, 0}} << Extent{50, 40};
}

void TestAlignment::neededExtent() {
    QFETCH(std::vector<AlignedChild>, children);
    QFETCH(std::vector<Extent>, needs);
    QFETCH(Extent, parent);
    // Row one: 80 + 10 and 40 + 10 for the Left children plus 30 + 20 for the client give 190
    // across, and the tallest need, 50, sets the height. Row two: 10 + 20 + 7 + 40 = 77 down. Row
    // three: the MostTop row's 10 above the centred child's own 30 gives 40, and 20 + 30 gives 50
    // across.
    const Extent needed = rechenfest::neededExtent(children, needs);
    QCOMPARE(needed, parent);
    // Laid out at that size, each child has its room.
    alignChildren(needed.width, needed.height, children);
    for (std::size_t i = 0; i < children.size(); ++i) {
        QVERIFY(children[i].bounds.width >= needs[i].width);
        QVERIFY(children[i].bounds.height >= needs[i].height);
    }
}

QTEST_APPLESS_MAIN(TestAlignment)
#include "test_alignment.moc"
