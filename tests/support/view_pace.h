#ifndef TESTS_SUPPORT_VIEW_PACE_H
#define TESTS_SUPPORT_VIEW_PACE_H

#include <chrono>
#include <string>

// The pace of the server's visual messages in a view mode, for scripted
// servers that play the simulation server to a real player program.
//
// The server sends a visual message every 150 ms in the normal width and high
// quality, twice as often in the narrow width and in low quality, half as
// often in the wide width: from eight in three cycles (narrow, low) down to one
// (wide, high). A program that brings its view into step with the cycle counts
// them per body interval, so a script must keep each cycle's visual messages
// between its body report and the next one.
struct ViewMode {
    std::string width = "normal";  // "narrow", "normal" or "wide"
    std::string quality = "high";  // "low" or "high"

    static ViewMode narrowLow() { return ViewMode{"narrow", "low"}; }
    static ViewMode normalHigh() { return ViewMode{"normal", "high"}; }

    // "(view_mode high normal)", as a body report shows it.
    std::string reportText() const;
    bool operator==(const ViewMode& other) const
    {
        return width == other.width && quality == other.quality;
    }
    bool operator!=(const ViewMode& other) const { return !(*this == other); }
};

// The mode a "(change_view WIDTH QUALITY)" command asks for; false for any
// other text or an unknown width or quality.
bool viewRequested(const std::string& command, ViewMode* mode);
// The mode a body report shows; false when it shows none.
bool viewReported(const std::string& bodyReport, ViewMode* mode);
// The body report with its view mode replaced by mode's.
std::string withViewMode(const std::string& bodyReport, const ViewMode& mode);

// How many visual messages the server sends in the k-th cycle (from 0) since
// mode took effect: three, three and two in the narrow low mode, one, one and
// none in the normal high one, and so on, over and over.
int seesInCycle(const ViewMode& mode, int k);
// When the i-th visual message of a cycle leaves after the cycle's body
// report: 15 ms on, then every 25 ms, so that the third still comes well
// before the next report on a busy machine.
std::chrono::milliseconds seeOffset(int i);

#endif
