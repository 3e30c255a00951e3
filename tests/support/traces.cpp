/*
 * Loads recorded server exchanges from the test data folder as timestamped, directed datagrams,
 * lists the recorded files, and extracts a payload's leading command word.
 */
#include "traces.h"

#include <fstream>

#include <gtest/gtest.h>

std::vector<TraceLine> loadTrace(const std::string& name)
{
    std::vector<TraceLine> lines;
    const std::string path = std::string(TEST_DATA_DIR) + "/traces/" + name;
    std::ifstream in(path);
    if (!in) {
        ADD_FAILURE() << "cannot read " << path;
        return lines;
    }
    std::string raw;
    while (std::getline(in, raw)) {
        if (raw.empty())
            continue;
        // "<ms> <dir> <text>": split on the first two blanks only.
        std::size_t first = raw.find(' ');
        std::size_t second = first == std::string::npos ? first : raw.find(' ', first + 1);
        // The direction must be exactly one character between the two blanks: "120 R (see 0 ...)"
        // gives ms 120, direction 'R', text "(see 0 ...)"; other lines fail the test and are
        // skipped.
        if (second == std::string::npos || second != first + 2) {
            ADD_FAILURE() << path << ": malformed line: " << raw;
            continue;
        }
        TraceLine line;
        line.ms = std::stol(raw.substr(0, first));
        line.direction = raw[first + 1];
        line.text = raw.substr(second + 1);
        const std::string escape = "\\n";
        // The files store a trailing newline as the two characters backslash and n, turned back
        // into one newline byte here.
        if (line.text.size() >= escape.size() &&
            line.text.compare(line.text.size() - escape.size(), escape.size(), escape) == 0) {
            line.text.resize(line.text.size() - escape.size());
            line.text += '\n';
        }
        lines.push_back(line);
    }
    return lines;
}

const std::vector<std::string>& traceNames()
{
    static const std::vector<std::string> names = {
        "player_left.txt", "goalie_left.txt", "player_right.txt",
        "coach_left.txt",  "referee.txt",     "reconnect.txt",
    };
    return names;
}

std::string firstWord(const std::string& text)
{
    if (text.empty() || text[0] != '(')
        return std::string();
    // The word ends at a blank, bracket, tab or newline, or at the end: "(hear 10 ...)" gives
    // "hear", "(init" gives "init".
    std::size_t end = text.find_first_of(" ()\t\n", 1);
    return text.substr(1, end == std::string::npos ? std::string::npos : end - 1);
}
