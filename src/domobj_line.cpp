/*
 * Implements the field-line landmark along the same lines as the flags: names, table positions
 * mirrored by the shared side, sightings through revise, and naming from a field point. The table
 * holds, for a left-side agent, the foot of the perpendicular from the centre spot to each line; a
 * right-side agent negates it. determineRelPos is the part that only lines have. It mirrors the
 * name into the left-side frame and rejects lines behind the facing direction (ref + head). It
 * then derives a distance and an angle from the coordinate gap between the agent and the line.
 */
#include <array>
#include <cmath>
#include <iostream>

#include "domobj.h"
#include "domobj_util.h"

// The model keeps no line objects today; the class is whole so that it can.

const char SEdomLine::names[LINE_COUNT + 1][11] = {"TOP",   "BOTTOM",  "LEFT",
                                                   "RIGHT", "UNKNOWN", "LINE_COUNT"};

// The unknown entry is built here rather than copied from
// EdomObj::UNKNOWN_POS, which another file initialises, perhaps later.
const std::array<evector, SEdomLine::LINE_COUNT> SEdomLine::positions = {
    evector(34.0, eangle(-90.0)),
    evector(34.0, eangle(90.0)),
    evector(52.5, eangle(180.0)),
    evector(52.5, eangle(0.0)),
    evector(),
};

namespace {

// A local copy of the same side test used with the flags.
bool knownSide()
{
    return StatEdomObj::side == StatEdomObj::LEFT || StatEdomObj::side == StatEdomObj::RIGHT;
}

const char* lineText(int name)
{
    return name >= 0 && name <= SEdomLine::LINE_COUNT ? SEdomLine::names[name] : "?";
}

// The line that lies, for a left-side agent, where name lies for a
// right-side one.
SEdomLine::s_edom_line_name mirrored(SEdomLine::s_edom_line_name name)
{
    // Mirroring through the centre spot swaps opposite lines; UNKNOWN_LINE and LINE_COUNT map to
    // themselves.
    switch (name) {
        case SEdomLine::TOP:
            return SEdomLine::BOTTOM;
        case SEdomLine::BOTTOM:
            return SEdomLine::TOP;
        case SEdomLine::LEFT_LINE:
            return SEdomLine::RIGHT_LINE;
        case SEdomLine::RIGHT_LINE:
            return SEdomLine::LEFT_LINE;
        default:
            return name;
    }
}

// Whether the line lies behind the facing direction f (degrees), for an
// agent on the left.
bool behind(SEdomLine::s_edom_line_name name, double f)
{
    // The top line lies at negative y, so it is behind any facing from 0 through 180. The bounds
    // are inclusive, so facing exactly along a line counts as behind it. An unknown line is behind
    // every facing and is never measured.
    switch (name) {
        case SEdomLine::TOP:
            return f >= 0.0 && f <= 180.0;
        case SEdomLine::BOTTOM:
            return f >= -180.0 && f <= 0.0;
        case SEdomLine::LEFT_LINE:
            return std::fabs(f) <= 90.0;
        case SEdomLine::RIGHT_LINE:
            return std::fabs(f) >= 90.0;
        default:
            return true;
    }
}

// The angle to the line from the facing direction f (degrees), for an agent
// on the left.
double lineAngle(SEdomLine::s_edom_line_name name, double f)
{
    bool plus;  // 90 - f, else -90 - f
    switch (name) {
        case SEdomLine::BOTTOM:
            plus = f >= 90.0;
            break;
        case SEdomLine::LEFT_LINE:
            plus = f < -90.0;
            break;
        case SEdomLine::RIGHT_LINE:
            plus = f > 0.0;
            break;
        default:
            plus = false;
            break;
    }
    // Example: RIGHT_LINE with f = 30 takes 90 - 30 = 60, and with f = -30 it takes -90 + 30 =
    // -60; TOP always takes -90 - f.
    return (plus ? 90.0 : -90.0) - f;
}

}  // namespace

SEdomLine::SEdomLine() : name(UNKNOWN_LINE) {}

SEdomLine& SEdomLine::update(const evector& pos, const eangle& ref, const eangle& head)
{
    determineRelPos(pos, ref, head);
    ++age;
    return *this;
}

SEdomLine& SEdomLine::update(const evector& pos, const eangle& ref)
{
    return update(pos, ref, eangle(0.0));
}

SEdomLine& SEdomLine::recalcRelPos(const evector& pos, const eangle& ref, const eangle& head)
{
    return determineRelPos(pos, ref, head);
}

SEdomLine& SEdomLine::determineRelPos(const evector& pos, const eangle& ref, const eangle& head)
{
    // An unknown input clears relPos and is reported on standard output.
    if (!absPos.valid() || !pos.valid() || !ref.known() || !head.known()) {
        relPos = UNKNOWN_POS;
        std::cout << "can't calc line rel pos" << std::endl;
        return *this;
    }
    // Cleared first, so every later early return leaves relPos unknown rather than holding the
    // last cycle's value.
    relPos = UNKNOWN_POS;
    if (!knownSide())
        return *this;
    // The model's frame turns with the side, so a right-side agent finds its
    // top line where a left-side one finds the bottom line (and so on).
    eangle facing = ref + head;
    facing.toDeg();
    const double f = facing.value;
    // behind and lineAngle are written for a left-side agent, so a right-side agent's name is
    // mirrored before they are called.
    const s_edom_line_name asLeft = side == RIGHT ? mirrored(name) : name;
    if (asLeft == UNKNOWN_LINE || behind(asLeft, f))
        return *this;
    double a = lineAngle(asLeft, f);
    // An agent on or beyond the field boundary has its angle turned half round.
    if (std::fabs(pos.x()) >= 52.5 || std::fabs(pos.y()) >= 34.0)
        a += 180.0;
    const bool across = asLeft == TOP || asLeft == BOTTOM;
    // Top and bottom lines are measured by the y gap, side lines by the x gap, between the
    // side-mirrored absPos and the field-frame pos.
    const double gap = across ? absPos.y() - pos.y() : absPos.x() - pos.x();
    // Example: left side, pos (0, 0), TOP and f = -45 give a = -45, gap = -34 and s ≈ -0.707, so
    // the distance is about 48.1 and the direction is -45 plus the head angle. The negated test
    // below also returns on a NaN sine.
    const double s = std::sin(a * DEG2RAD);
    // Facing along the line there is no crossing to measure.
    if (!(std::fabs(s) > 1e-9))
        return *this;
    head.toDeg();
    relPos = evector(std::fabs(gap / s), eangle(a + head.value));
    return *this;
}

SEdomLine& SEdomLine::revise(double dist, double dir, s_edom_line_name newName)
{
    // As with flags, only a known new name replaces the old one and re-reads the table position.
    if (newName != name && newName != UNKNOWN_LINE) {
        name = newName;
        determinePos();
    }
    sightRelPos(dist, dir);
    age = 0;
    return *this;
}

SEdomLine& SEdomLine::revise(const evector& pos, const eangle& ref, const eangle& head, double dist,
                             double dir, s_edom_line_name newName, side_type newSide)
{
    // Side before name, as for flags, so a name change in the same call uses the new side.
    if (newSide != side && newSide != UNKNOWN_SIDE) {
        side = newSide;
        determinePos();
    }
    if (newName != name && newName != UNKNOWN_LINE) {
        name = newName;
        determinePos();
    }
    sightRelPos(dist, dir);
    if (side != UNKNOWN_SIDE && name == UNKNOWN_LINE && pos.valid() && ref.known()) {
        // Unlike the flag path, the sighting is turned by ref + head before it is added to pos.
        absPos = relPos.turned(ref + head) + pos;
        determineName();
    }
    age = 0;
    dump(std::cout);
    std::cout << std::endl;
    return *this;
}

evector SEdomLine::determinePos()
{
    // An unknown side gives an unknown absPos here rather than a mirrored one; UNKNOWN_LINE
    // reaches the table's last entry.
    if (side == SIDE_COUNT) {
        std::cerr << "ERROR\nSEdomLine::determinePos()\nside cannot equal side count\n";
        absPos = UNKNOWN_POS;
    } else if (name == LINE_COUNT) {
        std::cerr << "ERROR\nSEdomLine::determinePos()\nline cannot equal line count\n";
        absPos = UNKNOWN_POS;
    } else if (name < 0 || name > UNKNOWN_LINE || !knownSide()) {
        absPos = UNKNOWN_POS;
    } else {
        // Negating puts the right-side agent's TOP where the left-side BOTTOM lies.
        absPos = side == LEFT ? positions[name] : positions[name] * -1.0;
    }
    return absPos;
}

SEdomLine::s_edom_line_name SEdomLine::determineName()
{
    name = UNKNOWN_LINE;
    if (absPos.valid() && knownSide()) {
        // k maps a right-side position back into the left-side frame. The x tests come first, so
        // near a corner a side line wins. Example: right side, absPos (52.3, 0) gives x = -52.3
        // and LEFT_LINE.
        const double k = side == LEFT ? 1.0 : -1.0;
        const double x = k * absPos.x();
        const double y = k * absPos.y();
        if (std::fabs(x + 52.5) < 1.0)
            name = LEFT_LINE;
        else if (std::fabs(x - 52.5) < 1.0)
            name = RIGHT_LINE;
        else if (std::fabs(y + 34.0) < 1.0)
            name = TOP;
        else if (std::fabs(y - 34.0) < 1.0)
            name = BOTTOM;
    }
    // Snaps absPos to the chosen line's table position, or makes it unknown when the side is
    // unknown.
    determinePos();
    return name;
}

void SEdomLine::dump(std::ostream& os) const
{
    os << "Line::( " << lineText(name) << ", abs:";
    dumpPolar(os, absPos);
    os << ", rel:";
    dumpPolar(os, relPos);
    os << ", age:" << age << " )";
}

void SEdomLine::dump(FILE* f) const
{
    std::fprintf(f, "Line::( %s, ", lineText(name));
    absPos.dump(f);
    std::fputs(", ", f);
    relPos.dump(f);
    std::fprintf(f, ", %d )", age);
}

char* SEdomLine::dump(char* buf, std::size_t size) const
{
    char abs[domobj::VECTOR_TEXT], rel[domobj::VECTOR_TEXT];
    absPos.dump(abs, sizeof abs);
    relPos.dump(rel, sizeof rel);
    if (buf != nullptr && size > 0)
        std::snprintf(buf, size, "Line::( %s, %s, %s, %d )", lineText(name), abs, rel, age);
    return buf;
}

bool SEdomLine::equals(const EdomObj& other) const
{
    // dynamic_cast makes a flag, or any other class, compare unequal to a line even when its
    // positions match.
    const SEdomLine* o = dynamic_cast<const SEdomLine*>(&other);
    return o != nullptr && samePlace(*o) && name == o->name;
}
