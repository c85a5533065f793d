/*
 * Lays out child controls inside a parent by edge alignment and works out the smallest parent that
 * gives them the room they need. alignChildren and neededExtent both take the kinds in passKinds
 * order, and within a kind they take the siblings in passOrder order, so they agree on which
 * strips are cut first. alignChildren cuts slots off a shrinking free box and writes each child's
 * bounds through place. neededExtent replays the same sequence on sizes alone.
 */
#include "core/alignment.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

namespace rechenfest {

// Linear scan of the eleven names with exact, case-sensitive matching, so "altop" gives None.
Align alignFromName(std::string_view name) {
    static constexpr std::array<std::pair<std::string_view, Align>, 11> names{{
        {"alMostTop", Align::MostTop},
        {"alMostBottom", Align::MostBottom},
        {"alMostLeft", Align::MostLeft},
        {"alMostRight", Align::MostRight},
        {"alTop", Align::Top},
        {"alBottom", Align::Bottom},
        {"alLeft", Align::Left},
        {"alRight", Align::Right},
        {"alClient", Align::Client},
        {"alContents", Align::Contents},
        {"alCenter", Align::Center},
    }};
    for (const auto& [text, align] : names) {
        if (text == name) {
            return align;
        }
    }
    return Align::None;
}

namespace {

// The outermost strips come first, then the plain edge strips, then Client takes what is left.
// None has no pass, so such children are never moved.
constexpr std::array passKinds{Align::MostTop, Align::MostBottom, Align::MostLeft, Align::MostRight,
                               Align::Top,     Align::Bottom,     Align::Left,     Align::Right,
                               Align::Client,  Align::Contents,   Align::Center};

// Sibling order within one kind: by the edge the kind hangs from, stored order breaking ties.
std::vector<std::size_t> passOrder(Align kind, const std::vector<AlignedChild>& children) {
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (children[i].align == kind) {
            order.push_back(i);
        }
    }
    // The key grows away from the edge the kind hangs from. Bottom children with bottoms 100 and
    // 80 get keys -100 and -80, so the one at 100 is placed first and gets the lowest strip.
    auto key = [&](std::size_t i) {
        const Box& b = children[i].bounds;
        switch (kind) {
        case Align::Top:
        case Align::MostTop:
            return b.y;
        case Align::Left:
        case Align::MostLeft:
            return b.x;
        case Align::Bottom:
        case Align::MostBottom:
            return -b.bottom();
        case Align::Right:
        case Align::MostRight:
            return -b.right();
        default:
            return 0;
        }
    };
    // Among equal edges the later-stored child goes first for the kinds that hang from the far
    // edge.
    const bool laterFirst = kind == Align::Bottom || kind == Align::MostBottom ||
                            kind == Align::Right || kind == Align::MostRight;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (key(a) != key(b)) {
            return key(a) < key(b);
        }
        return laterFirst ? a > b : a < b;
    });
    return order;
}

// Nothing is clamped, so margins wider than the slot give a negative size.
Box inset(const Box& slot, const Margins& m) {
    return {slot.x + m.left, slot.y + m.top, slot.width - m.left - m.right,
            slot.height - m.top - m.bottom};
}

void place(AlignedChild& child, const Box& slot, bool centreFixed) {
    Box b = inset(slot, child.margins);
    if (child.fixedHeight) {
        const int height = child.bounds.height;
        // Only Left and Right slots centre a fixed-height child, and they never move it upward.
        // Room 30 with height 21 gives 4.5, which lround turns into 5. Height 40 gives 0, so the
        // child overflows from the top.
        if (centreFixed) {
            b.y += std::max(0, static_cast<int>(std::lround((b.height - height) / 2.0)));
        }
        b.height = height;
    }
    child.bounds = b;
}

} // namespace

// needs must have an entry for each child index. A strip adds its kept slot size to across or
// down, but in the direction its kind stretches it only has to reach its need.
Extent neededExtent(const std::vector<AlignedChild>& children, const std::vector<Extent>& needs) {
    // What the kinds before a child took from the free area, across and down.
    int across = 0;
    int down = 0;
    Extent parent;
    auto atLeast = [&](int width, int height) {
        parent.width = std::max(parent.width, width);
        parent.height = std::max(parent.height, height);
    };
    for (Align kind : passKinds) {
        for (std::size_t i : passOrder(kind, children)) {
            const AlignedChild& c = children[i];
            const Margins& m = c.margins;
            const int slotWidth = c.bounds.width + m.left + m.right;
            const int slotHeight = c.bounds.height + m.top + m.bottom;
            const int needWidth = needs[i].width + m.left + m.right;
            // A child of fixed height keeps to the top of its slot and may reach into its bottom
            // margin.
            const int needHeight = needs[i].height + m.top + (c.fixedHeight ? 0 : m.bottom);
            switch (kind) {
            case Align::Top:
            case Align::MostTop:
            case Align::Bottom:
            case Align::MostBottom:
                atLeast(across + needWidth, 0);
                down += slotHeight;
                break;
            case Align::Left:
            case Align::MostLeft:
            case Align::Right:
            case Align::MostRight:
                atLeast(0, down + needHeight);
                across += slotWidth;
                break;
            case Align::Client:
                // A MostTop strip 20 high, then a Left strip 50 wide needing 100, then a Client
                // needing 200 by 50. The Left asks for height 120 and the Client for 250 by 70, so
                // the result is 250 by 120.
                atLeast(across + needWidth, down + needHeight);
                break;
            case Align::Contents:
                atLeast(needWidth, needHeight);
                break;
            case Align::Center:
                atLeast(across + slotWidth, down + slotHeight);
                break;
            case Align::None:
                break;
            }
        }
    }
    // The strips themselves must fit even when no child needs the leftover area.
    atLeast(across, down);
    return parent;
}

void alignChildren(int parentWidth, int parentHeight, std::vector<AlignedChild>& children) {
    // free is not clamped, so strips larger than what remains drive its size below zero.
    Box free{0, 0, parentWidth, parentHeight};
    for (Align kind : passKinds) {
        for (std::size_t i : passOrder(kind, children)) {
            AlignedChild& c = children[i];
            const Margins& m = c.margins;
            const int slotWidth = c.bounds.width + m.left + m.right;
            const int slotHeight = c.bounds.height + m.top + m.bottom;
            switch (kind) {
            case Align::Top:
            case Align::MostTop:
                place(c, {free.x, free.y, free.width, slotHeight}, false);
                free.y += slotHeight;
                free.height -= slotHeight;
                break;
            case Align::Bottom:
            case Align::MostBottom:
                // Only the height of free shrinks, so the next Bottom strip sits above this one.
                place(c, {free.x, free.bottom() - slotHeight, free.width, slotHeight}, false);
                free.height -= slotHeight;
                break;
            case Align::Left:
            case Align::MostLeft:
                place(c, {free.x, free.y, slotWidth, free.height}, true);
                free.x += slotWidth;
                free.width -= slotWidth;
                break;
            case Align::Right:
            case Align::MostRight:
                place(c, {free.right() - slotWidth, free.y, slotWidth, free.height}, true);
                free.width -= slotWidth;
                break;
            case Align::Client:
                place(c, free, false);
                break;
            case Align::Contents:
                // Contents ignores the strips and fills the whole parent minus its margins.
                place(c, {0, 0, parentWidth, parentHeight}, false);
                break;
            case Align::Center:
                // Center keeps the child's size and ignores fixedHeight, and the division
                // truncates toward zero. Free width 100 with slot width 31 gives x = free.x + 34 +
                // left margin.
                c.bounds.x = free.x + (free.width - slotWidth) / 2 + m.left;
                c.bounds.y = free.y + (free.height - slotHeight) / 2 + m.top;
                break;
            case Align::None:
                break;
            }
        }
    }
}

} // namespace rechenfest
