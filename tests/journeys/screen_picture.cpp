/*
 * Copies the root window of an X display and marks each column and row that holds a pixel other
 * than black. The bars are then measured from those marks alone, with no display open.
 */
#include "journeys/screen_picture.h"

#include <algorithm>

// Xlib's macros clash with GoogleTest's names, so it stays in a file of its own.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace wobbletrek::journeys {
namespace {

// {false, false, true} gives 2. With nothing lit the answer is the full length, and an empty list
// gives 0.
int unlitRun(const std::vector<bool>& lines) {
    return static_cast<int>(std::find(lines.begin(), lines.end(), true) - lines.begin());
}

} // namespace

int LitLines::leftBar() const {
    return unlitRun(columns);
}

int LitLines::topBar() const {
    return unlitRun(rows);
}

LitLines litLines(const std::string& display) {
    LitLines lit;
    ::Display* connection = XOpenDisplay(display.c_str());
    if (!connection)
        return lit;
    const Window root = DefaultRootWindow(connection);
    XWindowAttributes attributes{};
    XGetWindowAttributes(connection, root, &attributes);
    XImage* image = XGetImage(connection, root, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image) {
        lit.columns.assign(static_cast<std::size_t>(attributes.width), false);
        lit.rows.assign(static_cast<std::size_t>(attributes.height), false);
        for (int y = 0; y < attributes.height; ++y)
            for (int x = 0; x < attributes.width; ++x)
                if ((XGetPixel(image, x, y) & 0xffffff) != 0) {
                    lit.columns[static_cast<std::size_t>(x)] = true;
                    lit.rows[static_cast<std::size_t>(y)] = true;
                }
        XDestroyImage(image);
    }
    XCloseDisplay(connection);
    return lit;
}

} // namespace wobbletrek::journeys
