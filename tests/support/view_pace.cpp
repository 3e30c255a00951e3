#include "view_pace.h"

#include <cstdio>

namespace {

// Visual messages in three cycles (300 ms) for a width and quality; 0 for a
// name the server does not know.
int seesPerThreeCycles(const ViewMode& mode)
{
    // 300 ms over the interval: 150 ms, halved by narrow and by low,
    // doubled by wide.
    int perThree = 2;
    if (mode.width == "narrow")
        perThree *= 2;
    else if (mode.width == "wide")
        perThree /= 2;
    else if (mode.width != "normal")
        return 0;
    if (mode.quality == "low")
        perThree *= 2;
    else if (mode.quality != "high")
        return 0;
    return perThree;
}

bool known(const ViewMode& mode)
{
    return seesPerThreeCycles(mode) > 0;
}

}  // namespace

std::string ViewMode::reportText() const
{
    return "(view_mode " + quality + " " + width + ")";
}

bool viewRequested(const std::string& command, ViewMode* mode)
{
    char width[16], quality[16];
    int end = 0;
    if (std::sscanf(command.c_str(), "(change_view %15[a-z] %15[a-z])%n", width, quality, &end) !=
            2 ||
        end == 0)
        return false;
    const ViewMode asked{width, quality};
    if (!known(asked))
        return false;
    *mode = asked;
    return true;
}

bool viewReported(const std::string& bodyReport, ViewMode* mode)
{
    const std::size_t at = bodyReport.find("(view_mode ");
    char quality[16], width[16];
    if (at == std::string::npos ||
        std::sscanf(bodyReport.c_str() + at, "(view_mode %15[a-z] %15[a-z])", quality, width) != 2)
        return false;
    *mode = ViewMode{width, quality};
    return true;
}

std::string withViewMode(const std::string& bodyReport, const ViewMode& mode)
{
    const std::size_t at = bodyReport.find("(view_mode ");
    const std::size_t end = at == std::string::npos ? at : bodyReport.find(')', at);
    if (end == std::string::npos)
        return bodyReport;
    return bodyReport.substr(0, at) + mode.reportText() + bodyReport.substr(end + 1);
}

int seesInCycle(const ViewMode& mode, int k)
{
    // The messages of three cycles, the first cycles taking the odd ones.
    const int n = seesPerThreeCycles(mode);
    const int j = ((k % 3) + 3) % 3;
    auto upTo = [n](int cycles) { return (cycles * n + 2) / 3; };
    return upTo(j + 1) - upTo(j);
}

std::chrono::milliseconds seeOffset(int i)
{
    return std::chrono::milliseconds(15 + 25 * i);
}
