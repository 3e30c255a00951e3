#ifndef WORKINGMEM_INTERNAL_H
#define WORKINGMEM_INTERNAL_H

// Helpers shared by the sources of the working memory; not part of its
// interface.

#include <cmath>

#include "envobj.h"
#include "envpool.h"
#include "geom2d.h"
#include "utils.h"
#include "workingmem.h"

namespace wmdetail {

inline Vector unknownVector()
{
    return Vector(WorkingMemory::UNKNOWN, 0.0);
}

// Position of a perceived object relative to the body.
inline Vector relative(const EnvObj* obj)
{
    return Vector(obj->dist, obj->dir);
}

inline double squaredDistance(Point a, Point b)
{
    const double dx = static_cast<double>(a.x) - b.x;
    const double dy = static_cast<double>(a.y) - b.y;
    return dx * dx + dy * dy;
}

// The players of a store in slot order; the first empty slot ends them.
template <typename F>
void forEachPlayer(const EnvObjPool* pool, F visit)
{
    if (pool == nullptr)
        return;
    for (int i = 0; i < EnvObjPool::MAX_PLAYERS; ++i) {
        Player* p = pool->players[i];
        if (p == nullptr)
            break;
        if (!visit(p))
            break;
    }
}

}  // namespace wmdetail

#endif
