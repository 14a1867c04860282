// The window chrome without its windows: the oval of the start-up splash,
// the thought bubble's place, region and timer, and where the main window's
// logo companion sits against it. The window classes take these numbers
// and turn them into regions, moves and timer answers.
//
// Coordinates are the platform's: rectangles half-open (right and bottom
// outside), screen coordinates for window positions, window coordinates for
// regions.
#pragma once

#include "lib/base/GEOMETRY.h"
#include "lib/os/Types.h"

#include <functional>
#include <vector>

// ---- The splash -------------------------------------------------------------

// The elliptic region of the splash: inscribed in its window rectangle inset
// by one pixel, from (1, 1) to (width - 1, height - 1).
UI_RECT SPLASH_OvalRect(int width, int height);

// ---- The bubble -------------------------------------------------------------

constexpr int BUBBLE_HEIGHT = 212;                        // the bubble window's height
constexpr UI_SIZE BUBBLE_BITMAP_SIZE{343, BUBBLE_HEIGHT}; // bitmap 130
constexpr UINT BUBBLE_TIMER_ID = 1;
constexpr UINT BUBBLE_TIMER_MS = 250;
constexpr DWORD BUBBLE_LINGER_MS = 500; // how long the bubble stays after the mouse left

// Where the bubble window goes for an origin (the logo's client area's top
// left, or its window's top left when it is created): right of and above it,
// at (ox + width / 3 + 64, oy - height / 2).
UI_POINT BUBBLE_Position(UI_POINT origin, UI_SIZE bitmap = BUBBLE_BITMAP_SIZE);

// The bubble's window region: the union of the ellipses inscribed in these
// three rectangles (window coordinates): the large oval, and the two small
// bubbles below its left half.
struct BUBBLE_REGION {
    UI_RECT oval;
    UI_RECT circle;
    UI_RECT dot;
};
BUBBLE_REGION BUBBLE_Region(UI_SIZE bitmap = BUBBLE_BITMAP_SIZE);

// A bubble sized to one line of text (how far a long task is), drawn
// instead of the picture: an oval around the text, with room to spare at
// its ends, and two small bubbles below its left half that trail down to
// the left as the picture's do. Window coordinates.
struct BUBBLE_TEXT_LAYOUT {
    UI_SIZE window;       // the window's size
    BUBBLE_REGION region; // the oval and the two small bubbles
    UI_RECT text;         // where the line is drawn, centred in the oval
    UI_POINT tip;         // the far end of the small bubbles: what they point at
};
BUBBLE_TEXT_LAYOUT BUBBLE_TextLayout(UI_SIZE textExtent);
// The window's top left for a text bubble whose small bubbles point at the
// anchor (the corner of the window it speaks for).
UI_POINT BUBBLE_TextPosition(const BUBBLE_TEXT_LAYOUT& layout, UI_POINT anchor);

// Whether a bubble with this region and window size, its window's top left
// at `at`, covers any pixel of the rectangle: the three ellipses within the
// window count, not the rectangles around them (the corners of a bubble's
// window show what lies beneath).
bool BUBBLE_Covers(const BUBBLE_REGION& region, UI_SIZE window, UI_POINT at, const UI_RECT& rect);

// Something on the screen a bubble keeps clear of: the outline it is
// placed beside, and the parts of it that must stay in sight (a window's
// controls; the outline itself when there are none).
struct BUBBLE_KEEP_CLEAR {
    UI_RECT outline;
    std::vector<UI_RECT> parts;
};

// Where a bubble of this region and window size goes so that each thing on
// the screen can be read: the preferred place when the bubble, moved into
// the work area, covers no part of what it keeps clear of (the main
// window's controls, the splash, another bubble, a message box); otherwise
// the first clear place beside one of them, taken in their order and, for
// each, to the right of its outline, above, below and to its left (the
// other coordinate the preferred one), moved into the work area; when
// nothing is clear, the place of those that covers the least.
UI_POINT BUBBLE_Place(const BUBBLE_REGION& region, UI_SIZE window, UI_POINT preferred,
                      const std::vector<BUBBLE_KEEP_CLEAR>& keepClear, const UI_RECT& workArea);

// The bubble's timer, with the clock passed in (the platform's millisecond
// clock in the window, a fake one in tests). The window calls MouseMoved on
// every mouse movement over the logo (showing the bubble), and OnTimer at
// every tick, which says what to do.
class CBubbleTimer {
public:
    using CLOCK = std::function<DWORD()>;
    explicit CBubbleTimer(CLOCK clock);

    enum class TICK {
        Ignore, // another timer, or the bubble is hidden: nothing to do
        Keep,   // the mouse moved recently: the bubble stays
        Rest,   // the cursor still rests on the logo: the bubble stays, counted from now
        Hide,   // hide the bubble
    };

    // The mouse moved over the logo (its client area or frame): show the
    // bubble without activating it; the time is remembered.
    void MouseMoved();
    // A timer tick: bVisible whether the bubble is shown now, bCursorOverLogo
    // whether the window under the cursor is the logo dialog itself.
    TICK OnTimer(UINT nIDEvent, BOOL bVisible, BOOL bCursorOverLogo);
    DWORD LastShown() const { return m_dwShown; }

private:
    CLOCK m_Clock;
    DWORD m_dwShown = 0;
};

// ---- The logo companion ---------------------------------------------------

// Where the main window (friend) and its logo go when the logo is created,
// around the centre of the splash: with c the caption height, W and H the
// larger of the two widths and heights, hw = (2c + W) / 2, hh = (2c + H) / 2,
// the friend's top left at (X - hw, Y - hh) and the logo's bottom right at
// (X + hw, Y + hh). Both keep their sizes.
struct LOGO_PLACEMENT {
    UI_POINT friendTopLeft;
    UI_POINT logoTopLeft;
};
LOGO_PLACEMENT LOGO_PlacePair(UI_POINT splashCentre, int captionHeight, UI_SIZE friendSize,
                              UI_SIZE logoSize);

// Where the logo goes when its friend has moved (the friend's window
// rectangle now): its bottom right corner at the friend's top left plus
// (2c + W, 2c + H).
UI_POINT LOGO_FollowPosition(const UI_RECT& friendWindow, int captionHeight, UI_SIZE logoSize);
