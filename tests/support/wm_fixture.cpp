/*
 * Builds a working memory over a hand-filled object store for tests. The constructor fills the
 * formation tables and initialises the memory over pool; the adders create objects, hand them to
 * the pool and point the memory at them, while flags and lines go through the agent's parser so
 * they come out as it makes them. loadSee instead refills the whole store from one visual message.
 */
#include "wm_fixture.h"

#include <cmath>
#include <cstdio>

#include "recording_parser.h"
#include "utils.h"

namespace {

}  // namespace

void fillFormationTables(AgentParameters& params)
{
    // Entries 0 to 15 are written, so each table needs room for 16; n = 3 gives startPos (-3, 1.5)
    // and defenceZone (-33, -20) .. (-3, 20).
    for (int n = 1; n <= 16; ++n) {
        const float f = static_cast<float>(n);
        params.startPos[n - 1] = Point{-f, f / 2};
        params.defenceHome[n - 1] = Point{-10 - f, f};
        params.attackHome[n - 1] = Point{10 + f, f};
        params.defenceZone[n - 1] = Rect{{-30 - f, -20}, {-f, 20}};
        params.attackZone[n - 1] = Rect{{f, -20}, {30 + f, 20}};
    }
}

WmFixture::WmFixture(int role, char side, const char* team)
{
    fillFormationTables(params);
    params.teamName = team;
    params.formationPosition = role;
    // Reset before initialise, and again in the destructor, so counts from one fixture never reach
    // the next.
    WorkingMemory::resetRunCounters();
    wm.initialise(&pool, side, String(team), 0, params);
}

WmFixture::~WmFixture()
{
    // The store deletes its own objects; the body report is the fixture's.
    wm.body = nullptr;
    wm.prevBody = nullptr;
    WorkingMemory::resetRunCounters();
}

void WmFixture::setPose(float x, float y, double orientation)
{
    wm.position = Point{x, y};
    wm.orientation = orientation;
    // toRelative is the negated orientation; facing 30 gives -30.
    wm.toRelative = static_cast<float>(-orientation);
}

BodyInfo& WmFixture::setBody(int viewWidth, float headAngle, float speed, float speedDir)
{
    // Earlier settings are wiped first; the returned reference lets a caller set more, as in
    // setBody().time = 200.
    bodyReport = BodyInfo();
    bodyReport.viewWidth = viewWidth;
    bodyReport.headAngle = headAngle;
    bodyReport.speedAmount = speed;
    bodyReport.speedDir = speedDir;
    wm.body = &bodyReport;
    return bodyReport;
}

Ball* WmFixture::addBall(float dist, float dir, float distChg, float dirChg)
{
    Ball* b = new Ball;
    b->dist = dist;
    b->dir = dir;
    b->distChg = distChg;
    b->dirChg = dirChg;
    // Stamped with the store's current time.
    b->time = pool.timeStamp;
    pool.addBall(b);
    wm.ball = b;
    wm.ballSeen = true;
    wm.ballRel = Vector(dist, dir);
    return b;
}

Player* WmFixture::addPlayer(const char* team, int unum, float dist, float dir, float bodyDir,
                             float headDir, bool goalie)
{
    Player* p = new Player;
    p->team = team;
    p->unum = unum;
    p->dist = dist;
    p->dir = dir;
    p->bodyDir = bodyDir;
    p->headDir = headDir;
    p->goalie = goalie;
    return pool.addPlayer(p) ? p : nullptr;
}

Player* WmFixture::addMate(int unum, float dist, float dir, float bodyDir, float headDir)
{
    return addPlayer(wm.teamName.c_str(), unum, dist, dir, bodyDir, headDir);
}

Player* WmFixture::addOpponent(int unum, float dist, float dir, float bodyDir, float headDir)
{
    // Any own team but Beta plays against Beta; Beta plays against Alpha.
    const char* other = wm.teamName == String("Beta") ? "Alpha" : "Beta";
    return addPlayer(other, unum, dist, dir, bodyDir, headDir);
}

float WmFixture::distanceTo(float x, float y) const
{
    return static_cast<float>(
        std::hypot(static_cast<double>(x) - wm.position.x, static_cast<double>(y) - wm.position.y));
}

float WmFixture::directionTo(float x, float y) const
{
    // Field bearing in degrees less own orientation, normalised: from (0, 0) facing 90, the point
    // (0, 10) is at 90 - 90 = 0.
    const double field =
        std::atan2(static_cast<double>(y) - wm.position.y, static_cast<double>(x) - wm.position.x) *
        RAD2DEG;
    return static_cast<float>(normaliseAngle(field - wm.orientation));
}

Player* WmFixture::addMateAt(int unum, float x, float y)
{
    return addMate(unum, distanceTo(x, y), directionTo(x, y));
}

Player* WmFixture::addOpponentAt(int unum, float x, float y)
{
    return addOpponent(unum, distanceTo(x, y), directionTo(x, y));
}

EnvObj* WmFixture::_parseOne(const std::string& name, float dist, float dir, int kind)
{
    char text[160];
    // A one-object message at the store's time, such as (see T ((f c) 12.5 -30)); %g may round the
    // numbers, so they are written back below.
    std::snprintf(text, sizeof text, "(see %d ((%s) %g %g))", pool.timeStamp, name.c_str(),
                  static_cast<double>(dist), static_cast<double>(dir));
    RecordingParser parser(wm.teamName.c_str());
    // Anything but exactly one object of the asked kind, such as a line name passed to addFlag,
    // answers null.
    if (parser.Parse(String(text)) != 1 || parser.objects.size() != 1 ||
        parser.objects[0].kind != kind)
        return nullptr;
    EnvObj* obj = parser.objects[0].obj;
    parser.objects.clear();
    // Distances and directions exactly as given, not as printed.
    obj->dist = dist;
    obj->dir = dir;
    return obj;
}

Flag* WmFixture::addFlag(const char* name, float dist, float dir)
{
    Flag* f = static_cast<Flag*>(_parseOne(name, dist, dir, NamedObject::FLAG));
    if (f == nullptr)
        return nullptr;
    return pool.addFlag(f) ? f : nullptr;
}

Line* WmFixture::addLine(const char* name, float dist, float dir)
{
    Line* l = static_cast<Line*>(_parseOne(name, dist, dir, NamedObject::LINE));
    if (l == nullptr)
        return nullptr;
    return pool.addLine(l) ? l : nullptr;
}

int WmFixture::loadSee(const std::string& text, float neck)
{
    // Purged first, so nothing from earlier adders or loads stays beside the new message.
    pool.purge();
    RecordingParser parser(wm.teamName.c_str());
    parser.neck = neck;
    const int result = parser.Parse(String(text.c_str()));
    // The last time stamp read becomes the store's; with none it keeps its own.
    if (!parser.timeStamps.empty())
        pool.timeStamp = parser.timeStamps.back();
    parser.moveInto(pool);
    wm.ball = pool.ball;
    wm.ballSeen = pool.ball != nullptr;
    if (pool.ball != nullptr) {
        pool.ball->time = pool.timeStamp;
        wm.ballRel = Vector(pool.ball->dist, pool.ball->dir);
    }
    // goals[0] is taken whether or not the message showed a goal.
    wm.goal = pool.goals[0];
    return result;
}
