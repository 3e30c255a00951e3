/*
 * Writes the model into a store of perceived objects as if it were one visual message. `project`
 * empties the store and stamps it with the model time. Each kind of object is then turned back
 * into a relative distance and direction, with change values for moving ones, and every unknown
 * number is written as the store's marker.
 */
#include <algorithm>
#include <iostream>
#include <new>

#include "domobj_util.h"
#include "domobjpool.h"
#include "utils.h"

namespace {

// A model number as the perceived store holds it: an unknown one (however
// large, or not a number) as the store's own marker.
float stored(double v)
{
    return isKnown(v) ? static_cast<float>(v) : EnvObj::UNKNOWN;
}

// Distance and direction (degrees) of a model object's relative position.
void writeRelative(const EdomObj& model, EnvObj& obj)
{
    obj.dist = stored(model.relPos.dist());
    eangle dir = model.relPos.dir();
    dir.toDeg();
    obj.dir = stored(dir.value);
}

// The changes a sighting of a moving model would report.
void writeChanges(const MobEdomObj& model, const evector& ownVel, const eangle& ref, EnvObj& obj)
{
    double distChg, dirChg;
    // The model's velocity seen from the agent, split as a sighting would report its changes.
    model.distDirChg(ownVel, ref, distChg, dirChg);
    obj.distChg = stored(distChg);
    obj.dirChg = stored(dirChg);
}

// A field direction as seen from the body direction ref.
float relativeTo(const eangle& fieldDir, const eangle& ref)
{
    if (!fieldDir.known() || !ref.known())
        return EnvObj::UNKNOWN;
    fieldDir.toDeg();
    ref.toDeg();
    return stored(normaliseAngle(fieldDir.value - ref.value));
}

char lineLetter(SEdomLine::s_edom_line_name name)
{
    switch (name) {
        case SEdomLine::TOP:
            return 't';
        case SEdomLine::BOTTOM:
            return 'b';
        case SEdomLine::LEFT_LINE:
            return 'l';
        case SEdomLine::RIGHT_LINE:
            return 'r';
        default:
            return ' ';
    }
}

}  // namespace

void EdomObjPool::project(EnvObjPool& store)
{
    store.purge();
    store.timeStamp = time;
    projectLines(store);
    projectFlags(store);
    projectPlayers(store);
    projectBalls(store);
}

void EdomObjPool::projectLines(EnvObjPool& store)
{
    // Only the lines with the lowest age are shown, and only when that age is below MAX_AGE. Ages
    // 0, 0 and 3 project the two lines of age 0; with no lines nothing is added.
    int youngest = MAX_AGE;
    for (const SEdomLine& line : lines)
        youngest = std::min(youngest, line.age);
    for (const SEdomLine& line : lines) {
        if (line.age >= MAX_AGE || line.age != youngest || !line.relPos.valid())
            continue;
        // A failed allocation skips the line with a message instead of throwing.
        Line* obj = new (std::nothrow) Line;
        if (obj == nullptr) {
            std::cerr << "Error allocating Memory in projectLines\n";
            continue;
        }
        writeRelative(line, *obj);
        obj->letter = lineLetter(line.name);
        store.addLine(obj);
    }
}

void EdomObjPool::projectFlags(EnvObjPool& store)
{
    for (const SEdomFlag& flag : flags) {
        // Goal flags become goals with a side letter; every other flag keeps its old naming.
        if (flag.name == SEdomFlag::GL || flag.name == SEdomFlag::GR) {
            Goal* goal = new Goal;
            writeRelative(flag, *goal);
            goal->side = flag.name == SEdomFlag::GL ? 'l' : 'r';
            store.addGoal(goal);
        } else {
            Flag* obj = new Flag;
            writeRelative(flag, *obj);
            flag.oldName(obj->kind, obj->letter1, obj->letter2, obj->number);
            store.addFlag(obj);
        }
    }
}

void EdomObjPool::projectPlayers(EnvObjPool& store)
{
    std::vector<std::size_t> shown;
    for (std::size_t i = 0; i < players.size(); ++i) {
        if (players[i].relPos.valid())
            shown.push_back(i);
    }
    // The model may hold more players than the store has slots (anticipation
    // adds after the limit): the freshest are the ones worth showing.
    if (shown.size() > static_cast<std::size_t>(EnvObjPool::MAX_PLAYERS)) {
        // stable_sort keeps model order among equal ages; the final sort restores model order for
        // the kept indices.
        std::stable_sort(shown.begin(), shown.end(), [this](std::size_t a, std::size_t b) {
            return players[a].age < players[b].age;
        });
        shown.resize(EnvObjPool::MAX_PLAYERS);
        std::sort(shown.begin(), shown.end());
    }
    for (std::size_t i : shown) {
        const MEdomPlayer& model = players[i];
        Player* obj = new Player;
        writeRelative(model, *obj);
        // Change values and speed are written only when both the model's and the own velocity are
        // known; otherwise the Player keeps its defaults.
        if (model.velocity.valid() && selfVel.valid()) {
            writeChanges(model, selfVel, selfBody, *obj);
            obj->speed = stored(model.velocity.dist());
            eangle heading = model.velocity.dir();
            heading.toDeg();
            obj->speedDir = stored(heading.value);
        }
        // Body and head are field directions in the model and go out relative to the agent's body.
        obj->bodyDir = relativeTo(model.body, selfBody);
        obj->headDir = relativeTo(model.head, selfBody);
        if (model.num != MEdomPlayer::UNKNOWN_NUM)
            obj->unum = model.num;
        // A model of unknown team leaves the team name as the Player has it.
        if (model.team == MEdomPlayer::OWN)
            obj->team = ownTeam;
        else if (model.team == MEdomPlayer::ENEMY)
            obj->team = enemyTeam;
        store.addPlayer(obj);
    }
}

void EdomObjPool::projectBalls(EnvObjPool& store)
{
    for (const MEdomBall& model : balls) {
        const bool moving = model.velocity.valid() && selfVel.valid();
        // A ball is shown only when placed, and, when not seen this cycle, only while both
        // velocities are known.
        if (!model.relPos.valid() || (model.age != 0 && !moving))
            continue;
        Ball* obj = new Ball;
        writeRelative(model, *obj);
        if (moving)
            writeChanges(model, selfVel, selfBody, *obj);
        obj->time = time;
        store.addBall(obj);
    }
}
