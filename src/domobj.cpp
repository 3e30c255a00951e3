/*
 * Implements the bookkeeping shared by world-model objects, and the flag landmarks. EdomObj keeps
 * an age, a relative position and a field position. Update-style calls recompute relPos from
 * absPos and the agent's pose and raise the age. Sightings reset the age to 0, and the view-cone
 * test clears an object that should have been seen but was not. SEdomFlag gets its name either
 * from the server's letters, through the row table, or from a computed field point. It derives
 * absPos from that table, mirrored by the static side that all landmarks share. The row table, the
 * names array and the enum must stay in the same order.
 */
#include "domobj.h"

#include <array>
#include <cmath>
#include <cstring>
#include <iostream>

#include "domobj_util.h"

// The unknown position comes first: the landmark tables below copy it.
const evector EdomObj::UNKNOWN_POS;

// Shared by every landmark; until a revise call supplies LEFT or RIGHT, determinePos and
// determineName give unknown results.
StatEdomObj::side_type StatEdomObj::side = StatEdomObj::UNKNOWN_SIDE;

// ---------------------------------------------------------------------------
// EdomObj

EdomObj::EdomObj() : age(0), relPos(UNKNOWN_POS), absPos(UNKNOWN_POS) {}

EdomObj::~EdomObj() = default;

bool EdomObj::isValid() const
{
    return absPos.valid();
}

EdomObj& EdomObj::determineRelPos(const evector& pos, const eangle& ref)
{
    // Subtracting the agent's position and turning by -ref expresses the offset in the frame whose
    // zero is ref; the revise paths use the opposite turn to rebuild absPos from relPos.
    relPos = (absPos - pos).turned(-ref);
    return *this;
}

void EdomObj::viewConeRevise(const eangle& centre, const eangle& width)
{
    // An age of 0 means the object was sighted this cycle (revise resets it), so the cone test
    // leaves it alone.
    if (age < 1)
        return;
    if (!centre.known() || !width.known())
        return;
    const eangle d = relPos.dir();
    if (!d.known())
        return;
    const eangle margin(1.0);
    // The edges are compared only as plain values after conversion to radians; if lo does not come
    // out below hi, no direction passes the strict test below and nothing is cleared.
    eangle lo = ((-width) * 0.5 + centre) + margin;
    eangle hi = (width * 0.5 + centre) - margin;
    lo.toRad();
    hi.toRad();
    d.toRad();
    // Strict bounds, so an object lying exactly on a narrowed edge keeps its positions.
    if (lo.value < d.value && d.value < hi.value) {
        relPos = UNKNOWN_POS;
        absPos = UNKNOWN_POS;
    }
}

void EdomObj::sightRelPos(double dist, double dir)
{
    // Example: a sighting with only a direction keeps the old distance and takes the new
    // direction; one with neither value leaves relPos unchanged.
    const bool distSeen = isKnown(dist);
    const bool dirSeen = isKnown(dir);
    if (distSeen && dirSeen)
        relPos = evector(dist, eangle(dir));
    else if (dirSeen)
        relPos = evector(relPos.dist(), eangle(dir));
    else if (distSeen)
        relPos = evector(dist, relPos.dir());
}

bool EdomObj::samePlace(const EdomObj& other) const
{
    // domobj::sameVector decides each comparison, including how unknown vectors match, rather than
    // a plain equality of components.
    return domobj::sameVector(absPos, other.absPos) && domobj::sameVector(relPos, other.relPos) &&
           age == other.age;
}

void EdomObj::dumpPolar(std::ostream& os, const evector& v)
{
    os << "( " << v.dist() << ", " << v.dir() << " )";
}

StatEdomObj::~StatEdomObj() = default;

// ---------------------------------------------------------------------------
// Flag table

namespace {

// The letters by which the server names each flag (in name order) and where
// the flag stands for an agent playing on the left.
struct FlagRow {
    char kind;   // ' ', 'g' or 'p'
    char first;  // a space where the name has no letter
    char second;
    int number;  // -1 where the name has none
    // Field coordinates for a left-side agent; sidePosition mirrors them for the right side.
    double x;
    double y;
};

// clang-format off
const FlagRow FLAG_ROWS[SEdomFlag::UNKNOWN_FLAG] = {
    {' ', 'c', ' ', -1,    0.0,    0.0},
    {'g', 'l', 't', -1,  -52.5,  -7.01},
    {'g', 'l', ' ', -1,  -52.5,    0.0},
    {'g', 'l', 'b', -1,  -52.5,   7.01},
    {'g', 'r', 't', -1,   52.5,  -7.01},
    {'g', 'r', ' ', -1,   52.5,    0.0},
    {'g', 'r', 'b', -1,   52.5,   7.01},
    {'p', 'l', 't', -1,  -36.0, -20.16},
    {'p', 'l', 'c', -1,  -36.0,    0.0},
    {'p', 'l', 'b', -1,  -36.0,  20.16},
    {'p', 'r', 't', -1,   36.0, -20.16},
    {'p', 'r', 'c', -1,   36.0,    0.0},
    {'p', 'r', 'b', -1,   36.0,  20.16},
    {' ', 'l', '0',  0,  -57.5,    0.0},
    {' ', 'r', '0',  0,   57.5,    0.0},
    {' ', 't', '0',  0,    0.0,  -39.0},
    {' ', 'b', '0',  0,    0.0,   39.0},
    {' ', 'l', 't', -1,  -52.5,  -34.0},
    {' ', 'l', 'b', -1,  -52.5,   34.0},
    {' ', 'c', 't', -1,    0.0,  -34.0},
    {' ', 'c', 'b', -1,    0.0,   34.0},
    {' ', 'r', 't', -1,   52.5,  -34.0},
    {' ', 'r', 'b', -1,   52.5,   34.0},
    {' ', 'l', 't', 10,  -57.5,  -10.0},
    {' ', 'l', 't', 20,  -57.5,  -20.0},
    {' ', 'l', 't', 30,  -57.5,  -30.0},
    {' ', 'l', 'b', 10,  -57.5,   10.0},
    {' ', 'l', 'b', 20,  -57.5,   20.0},
    {' ', 'l', 'b', 30,  -57.5,   30.0},
    {' ', 'r', 't', 10,   57.5,  -10.0},
    {' ', 'r', 't', 20,   57.5,  -20.0},
    {' ', 'r', 't', 30,   57.5,  -30.0},
    {' ', 'r', 'b', 10,   57.5,   10.0},
    {' ', 'r', 'b', 20,   57.5,   20.0},
    {' ', 'r', 'b', 30,   57.5,   30.0},
    {' ', 't', 'l', 10,  -10.0,  -39.0},
    {' ', 't', 'l', 20,  -20.0,  -39.0},
    {' ', 't', 'l', 30,  -30.0,  -39.0},
    {' ', 't', 'l', 40,  -40.0,  -39.0},
    {' ', 't', 'l', 50,  -50.0,  -39.0},
    {' ', 'b', 'l', 10,  -10.0,   39.0},
    {' ', 'b', 'l', 20,  -20.0,   39.0},
    {' ', 'b', 'l', 30,  -30.0,   39.0},
    {' ', 'b', 'l', 40,  -40.0,   39.0},
    {' ', 'b', 'l', 50,  -50.0,   39.0},
    {' ', 't', 'r', 10,   10.0,  -39.0},
    {' ', 't', 'r', 20,   20.0,  -39.0},
    {' ', 't', 'r', 30,   30.0,  -39.0},
    {' ', 't', 'r', 40,   40.0,  -39.0},
    {' ', 't', 'r', 50,   50.0,  -39.0},
    {' ', 'b', 'r', 10,   10.0,   39.0},
    {' ', 'b', 'r', 20,   20.0,   39.0},
    {' ', 'b', 'r', 30,   30.0,   39.0},
    {' ', 'b', 'r', 40,   40.0,   39.0},
    {' ', 'b', 'r', 50,   50.0,   39.0},
};
// clang-format on

const FlagRow& row(int name)
{
    // No range check; every caller passes an index already bounded by namedFlag or by a loop that
    // stops below UNKNOWN_FLAG.
    return FLAG_ROWS[name];
}

bool namedFlag(int name)
{
    // UNKNOWN_FLAG and FLAG_COUNT fall outside, as neither has a table row.
    return name >= 0 && name < SEdomFlag::UNKNOWN_FLAG;
}

// The table positions mirrored for the agent's side; unknown for any other.
evector sidePosition(const evector& leftPos)
{
    switch (StatEdomObj::side) {
        case StatEdomObj::LEFT:
            return leftPos;
        case StatEdomObj::RIGHT:
            // Mirroring through the centre spot negates both coordinates; e.g. GLT at (-52.5,
            // -7.01) becomes (52.5, 7.01).
            return leftPos * -1.0;
        default:
            return EdomObj::UNKNOWN_POS;
    }
}

bool knownSide()
{
    return StatEdomObj::side == StatEdomObj::LEFT || StatEdomObj::side == StatEdomObj::RIGHT;
}

}  // namespace

// clang-format off
const char SEdomFlag::names[FLAG_COUNT + 1][11] = {
    "C", "GLT", "GL", "GLB", "GRT", "GR", "GRB",
    "PLT", "PLC", "PLB", "PRT", "PRC", "PRB",
    "L0", "R0", "T0", "B0", "LT", "LB", "CT", "CB", "RT", "RB",
    "LT10", "LT20", "LT30", "LB10", "LB20", "LB30",
    "RT10", "RT20", "RT30", "RB10", "RB20", "RB30",
    "TL10", "TL20", "TL30", "TL40", "TL50",
    "BL10", "BL20", "BL30", "BL40", "BL50",
    "TR10", "TR20", "TR30", "TR40", "TR50",
    "BR10", "BR20", "BR30", "BR40", "BR50",
    "UNKNOWN", "FLAG_COUNT",
};
// clang-format on

const std::array<evector, SEdomFlag::FLAG_COUNT> SEdomFlag::positions = [] {
    // FLAG_COUNT slots: one per table row plus the UNKNOWN_FLAG slot, so positions[UNKNOWN_FLAG]
    // can be read like any named flag.
    std::array<evector, FLAG_COUNT> table;
    for (int i = 0; i < UNKNOWN_FLAG; ++i)
        table[i] = evector(FLAG_ROWS[i].x, FLAG_ROWS[i].y);
    table[UNKNOWN_FLAG] = EdomObj::UNKNOWN_POS;
    return table;
}();

// ---------------------------------------------------------------------------
// SEdomFlag

SEdomFlag::SEdomFlag() : name(UNKNOWN_FLAG) {}

SEdomFlag& SEdomFlag::update(const evector& pos, const eangle& ref)
{
    determineRelPos(pos, ref);
    // The flag does not move, so only relPos follows the pose; the age counts cycles since the
    // last sighting.
    ++age;
    return *this;
}

SEdomFlag& SEdomFlag::recalcRelPos(const evector& pos, const eangle& ref)
{
    // Leaves the age alone, so a flag sighted this cycle keeps age 0 and stays exempt from
    // viewConeRevise.
    determineRelPos(pos, ref);
    return *this;
}

SEdomFlag& SEdomFlag::revise(double dist, double dir, s_edom_flag_name newName)
{
    // A new known name re-reads absPos from the table with the current side; UNKNOWN_FLAG never
    // overwrites a name already held.
    if (newName != name && newName != UNKNOWN_FLAG) {
        name = newName;
        determinePos();
    }
    sightRelPos(dist, dir);
    age = 0;
    return *this;
}

SEdomFlag& SEdomFlag::revise(const eangle& centre, const eangle& width)
{
    viewConeRevise(centre, width);
    return *this;
}

SEdomFlag& SEdomFlag::revise(const evector& pos, const eangle& ref, double dist, double dir,
                             s_edom_flag_name newName, side_type newSide)
{
    // The side is applied before the name so that a name change in the same call already uses the
    // new side. The side is static, so this changes the frame of every landmark, though only this
    // object's absPos is recomputed here.
    if (newSide != side && newSide != UNKNOWN_SIDE) {
        side = newSide;
        determinePos();
    }
    if (newName != name && newName != UNKNOWN_FLAG) {
        name = newName;
        determinePos();
    }
    sightRelPos(dist, dir);
    // Only an unnamed flag with a known side and pose is located: relPos is turned back by ref and
    // added to pos, then determineName snaps the point to a table flag within 1 m or makes it
    // unknown.
    if (side != UNKNOWN_SIDE && name == UNKNOWN_FLAG && pos.valid() && ref.known()) {
        absPos = relPos.turned(ref) + pos;
        determineName();
    }
    age = 0;
    dump(std::cout);
    std::cout << std::endl;
    return *this;
}

evector SEdomFlag::determinePos()
{
    // SIDE_COUNT and FLAG_COUNT are counters, not values, so they are reported on standard error;
    // other out-of-range names give unknown silently, and UNKNOWN_FLAG goes through to its table
    // slot.
    if (side == SIDE_COUNT) {
        std::cerr << "ERROR\nSEdomFlag::determinePos()\nside cannot equal side count\n";
        absPos = UNKNOWN_POS;
    } else if (name == FLAG_COUNT) {
        std::cerr << "ERROR\nSEdomFlag::determinePos()\nflag cannot equal flag count\n";
        absPos = UNKNOWN_POS;
    } else if (name < 0 || name > UNKNOWN_FLAG) {
        absPos = UNKNOWN_POS;
    } else {
        absPos = sidePosition(positions[name]);
    }
    return absPos;
}

SEdomFlag::s_edom_flag_name SEdomFlag::determineName()
{
    name = determineName(absPos);
    // The computed point is replaced by the exact table position, so a sighting 0.4 m off a flag
    // ends on the flag's coordinates; with no match absPos becomes unknown.
    absPos = namedFlag(name) ? sidePosition(positions[name]) : UNKNOWN_POS;
    return name;
}

SEdomFlag::s_edom_flag_name SEdomFlag::getName(char kind, char first, char second, int number)
{
    // A numbered row needs its number; a row without one (or the "0" flags)
    // takes any number, but only when no numbered row matched.
    int fallback = UNKNOWN_FLAG;
    for (int i = 0; i < UNKNOWN_FLAG; ++i) {
        const FlagRow& r = row(i);
        if (r.kind != kind || r.first != first || r.second != second)
            continue;
        // Example: (' ', 'l', 't', 40) matches LT (number -1), which becomes the fallback, and
        // none of LT10 to LT30, so LT is answered; with 20 the loop reaches LT20 and returns it.
        // Rows numbered 0 or -1 never need the number to agree.
        if (r.number > 0) {
            if (r.number == number)
                return static_cast<s_edom_flag_name>(i);
        } else if (fallback == UNKNOWN_FLAG) {
            fallback = i;
        }
    }
    return static_cast<s_edom_flag_name>(fallback);
}

SEdomFlag::s_edom_flag_name SEdomFlag::getName(const evector& pos, const eangle& ref, double dist,
                                               double dir)
{
    // The sighting is turned by ref, the opposite of determineRelPos, and added to the pose to
    // give the field point that is then named.
    return determineName(pos + evector(dist, eangle(dir)).turned(ref));
}

SEdomFlag::s_edom_flag_name SEdomFlag::determineName(const evector& p)
{
    if (!p.valid() || !knownSide())
        return UNKNOWN_FLAG;
    for (int i = 0; i < UNKNOWN_FLAG; ++i) {
        // Strictly under 1 m; rows are tried in enum order and the first hit wins. The side
        // mirroring is applied to the table, not to p.
        if ((p - sidePosition(positions[i])).dist() < 1.0)
            return static_cast<s_edom_flag_name>(i);
    }
    return UNKNOWN_FLAG;
}

void SEdomFlag::oldName(char& kind, char& first, char& second, int& number) const
{
    // An unknown name answers spaces and -1, the same encoding getName reads for a missing letter
    // or number.
    kind = first = second = ' ';
    number = -1;
    if (!namedFlag(name))
        return;
    kind = row(name).kind;
    first = row(name).first;
    second = row(name).second;
    number = row(name).number;
}

namespace {

const char* flagText(int name)
{
    // names has FLAG_COUNT + 1 entries, so UNKNOWN_FLAG and FLAG_COUNT print their own text; any
    // other out-of-range value prints "?".
    return name >= 0 && name <= SEdomFlag::FLAG_COUNT ? SEdomFlag::names[name] : "?";
}

}  // namespace

void SEdomFlag::dump(std::ostream& os) const
{
    os << "Flag::( " << flagText(name) << ", abs:";
    dumpPolar(os, absPos);
    os << ", rel:";
    dumpPolar(os, relPos);
    os << ", age:" << age << " )";
}

void SEdomFlag::dump(FILE* f) const
{
    std::fprintf(f, "Flag::( %s, ", flagText(name));
    absPos.dump(f);
    std::fputs(", ", f);
    relPos.dump(f);
    std::fprintf(f, ", %d )", age);
}

char* SEdomFlag::dump(char* buf, std::size_t size) const
{
    // The vectors are formatted first. With a null buffer or zero size nothing is written and buf
    // is returned as given; snprintf truncates longer text to size.
    char abs[domobj::VECTOR_TEXT], rel[domobj::VECTOR_TEXT];
    absPos.dump(abs, sizeof abs);
    relPos.dump(rel, sizeof rel);
    if (buf != nullptr && size > 0)
        std::snprintf(buf, size, "Flag::( %s, %s, %s, %d )", flagText(name), abs, rel, age);
    return buf;
}

bool SEdomFlag::equals(const EdomObj& other) const
{
    // dynamic_cast makes a line, or any other class, compare unequal to a flag even when its
    // positions match.
    const SEdomFlag* o = dynamic_cast<const SEdomFlag*>(&other);
    return o != nullptr && samePlace(*o) && name == o->name;
}
