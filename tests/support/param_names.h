#ifndef PARAM_NAMES_H
#define PARAM_NAMES_H

#include <cctype>
#include <cstddef>
#include <string>

// A test name for a parameterised case from its text: letters and digits
// kept, every other run of characters one underscore, and the case's index
// at the end so that two texts alike in their letters stay apart.
inline std::string paramName(const std::string& text, std::size_t index)
{
    std::string name;
    for (char c : text) {
        if (std::isalnum(static_cast<unsigned char>(c)))
            name += c;
        else if (!name.empty() && name.back() != '_')
            name += '_';
    }
    if (!name.empty() && name.back() != '_')
        name += '_';
    return name + std::to_string(index);
}

#endif
