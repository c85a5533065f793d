#pragma once

#include <string_view>
#include <vector>

namespace rechenfest {

// Edge alignment of a control inside its parent, in the order the passes take the kinds.
enum class Align {
    None,
    MostTop,
    MostBottom,
    MostLeft,
    MostRight,
    Top,
    Bottom,
    Left,
    Right,
    Client,
    Contents,
    Center,
};

Align alignFromName(std::string_view name); // "alTop" etc.; anything else is None

struct Box {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int right() const { return x + width; }
    int bottom() const { return y + height; }
    bool operator==(const Box&) const = default;
};

struct Margins {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

struct AlignedChild {
    Align align = Align::None;
    Box bounds;               // current bounds: its position orders siblings, its size is kept
    Margins margins;          // room kept free around the control inside its slot
    bool fixedHeight = false; // the style fixes its height (a slider)
};

struct Extent {
    int width = 0;
    int height = 0;
    bool operator==(const Extent&) const = default;
};

// The smallest parent in which the passes leave every child at least the room it needs
// (needs[i]) where its kind does not keep its size, with the children's kept sizes, margins
// included.
Extent neededExtent(const std::vector<AlignedChild>& children, const std::vector<Extent>& needs);

// One alignment pass over the children of a parent of the given size; children are in stored
// order and their bounds are updated in place.
void alignChildren(int parentWidth, int parentHeight, std::vector<AlignedChild>& children);

} // namespace rechenfest
