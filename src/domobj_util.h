#ifndef DOMOBJ_UTIL_H
#define DOMOBJ_UTIL_H

#include <cmath>
#include <cstddef>

#include "adv2dgeom.h"
#include "utils.h"

// Small steps shared by the world model's sources.
namespace domobj {

constexpr double UNKNOWN = UNKNOWN_VALUE;

// Room for the text of one vector ("Evector::( %f, <direction> )").
constexpr std::size_t VECTOR_TEXT = 512;

// Equal by the vector rule, where two unknown vectors match as well.
inline bool sameVector(const evector& a, const evector& b)
{
    if (!a.valid() && !b.valid())
        return true;
    return evector::equals(a, b);
}

// A velocity or movement brought into another frame. Without a known angle
// there is no such vector: a cartesian one left unturned would pass for a
// vector of the other frame.
inline evector frameTurn(const evector& v, const eangle& r)
{
    return r.known() ? v.turned(r) : evector();
}

}  // namespace domobj

#endif
