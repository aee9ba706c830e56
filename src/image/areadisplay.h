#pragma once
// What an area needs from whatever shows it: the words that are on screen,
// so that storing words off screen costs no repaint, and the two ways of
// bringing the screen up to date. An area without a display (device
// operations, image files in tests) simply skips both.

#include <cstdint>

// Word indices inside the area, both ends included.
struct WordWindow {
    std::int64_t top = 0;
    std::int64_t bottom = -1;
};

class AreaDisplay {
public:
    virtual ~AreaDisplay() = default;
    virtual WordWindow areaVisibleWords() const = 0;
    // Lay the view out again for the area's size, keeping the first shown
    // word, then repaint.
    virtual void areaRefresh() = 0;
    virtual void areaRepaint() = 0;
};
