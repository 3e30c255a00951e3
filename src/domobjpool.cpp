/*
 * Keeps the agent's own pose and the pending command in step with body reports, and ages the model
 * objects. `action` records a sent command as pending (cmdAge 0) with the server count that would
 * confirm it. The next body report compares that count, applies the confirmed effect, dead-reckons
 * the own position from the reported speed, then steps and culls every object through
 * `update(int)`. A move bypasses all of this and empties the model.
 */
#include "domobjpool.h"

#include "domobj_util.h"
#include "tvkconfig.h"

// cmdAge starts at 1, so no command is pending and the first one sent is taken in.
EdomObjPool::EdomObjPool()
    : ownTeam(),
      enemyTeam("Enemy"),
      dashAccel(),
      enemyGoalie(-1),
      selfPos(),
      selfBody(),
      lastCmd(),
      cmdAge(1),
      seenLines(0),
      seenFlags(0),
      seenPlayers(0),
      seenBalls(0),
      // No identified player has an unknown number, so no sighting matches.
      blankTeam(MEdomPlayer::UNKNOWN_TEAM),
      blankNum(MEdomPlayer::UNKNOWN_NUM),
      time(0),
      seeTime(0),
      prevSeeTime(0),
      viewWidth(),
      viewQuality(0),
      selfVel(),
      selfHead(),
      kickCount(0),
      dashCount(0),
      turnCount(0),
      expectedCount(0),
      graceUsed(true)
{
}

EdomObjPool::~EdomObjPool() = default;

// ---------------------------------------------------------------------------
// Commands

void EdomObjPool::action(const ActionCmd& cmd)
{
    switch (cmd.kind) {
        case ActionCmd::NONE:
            return;
        case ActionCmd::MOVE:
            selfPos = evector(cmd.a, cmd.b);
            lines.clear();
            flags.clear();
            players.clear();
            balls.clear();
            return;
        default:
            break;
    }
    // While a command is pending, any further command is ignored until a report confirms or gives
    // up the first.
    if (cmdAge == 0)
        return;
    lastCmd = cmd;
    cmdAge = 0;
    graceUsed = false;
    switch (cmd.kind) {
        case ActionCmd::DASH:
            // The count before the command; a report with a higher count confirms it. Example: a
            // dash sent while dashCount is 5 is confirmed by a report showing 6.
            expectedCount = dashCount;
            break;
        case ActionCmd::TURN:
            expectedCount = turnCount;
            break;
        case ActionCmd::KICK:
            expectedCount = kickCount;
            break;
        default:
            expectedCount = 0;
            break;
    }
}

void EdomObjPool::update(const BodyInfo& report)
{
    kickCount = report.kickCount;
    dashCount = report.dashCount;
    turnCount = report.turnCount;
    // A pending command is settled within two reports. A higher count applies it. An equal count
    // the first time sets cmdAge to -1, which the increment below turns back to 0, so the command
    // stays pending. An equal count the second time, or a lower count, lets cmdAge become 1, and
    // the command is dropped.
    if (cmdAge == 0) {
        int count = 0;
        bool watched = true;
        switch (lastCmd.kind) {
            case ActionCmd::DASH:
                count = dashCount;
                break;
            case ActionCmd::TURN:
                count = turnCount;
                break;
            case ActionCmd::KICK:
                count = kickCount;
                break;
            default:
                watched = false;
                break;
        }
        if (watched) {
            if (count > expectedCount) {
                _applyConfirmed();
            } else if (count == expectedCount) {
                // The server may execute it a cycle late: wait one report
                // more, then give it up.
                if (!graceUsed) {
                    graceUsed = true;
                    cmdAge = -1;
                } else {
                    graceUsed = false;
                }
            }
        }
    }
    // Own state is taken after the command's effect, so a confirmed turn already sets the body
    // direction used to place the movement.
    _ownStateFrom(report);
    ++cmdAge;
    update(report.time);
}

void EdomObjPool::_applyConfirmed()
{
    switch (lastCmd.kind) {
        case ActionCmd::TURN: {
            const eangle moment(lastCmd.a);
            // The turn slows with the speed of the last cycle; without a known
            // speed the turn made is not known either.
            const double speed = selfVel.dist();
            // The moment is divided by INERTIA_MOMENT * speed + 1: at speed 0 the full moment is
            // turned.
            const double k = isKnown(speed) ? INERTIA_MOMENT * speed + 1.0 : 0.0;
            const eangle turn = k != 0.0 ? moment / k : eangle();
            selfBody = selfBody + turn;
            // The dash push is held relative to the body, so it is turned back by the body's
            // change.
            dashAccel = dashAccel.turned(-turn);
            break;
        }
        case ActionCmd::DASH:
            dashAccel =
                isKnown(lastCmd.a) ? evector(DASH_POWER_RATE * lastCmd.a, eangle(0.0)) : evector();
            break;
        case ActionCmd::KICK:
            // Every ball model gets the kick, with power from b and a direction from a made a
            // field direction by the body.
            for (MEdomBall& ball : balls)
                ball.kick(lastCmd.b, eangle(lastCmd.a) + selfBody);
            break;
        default:
            break;
    }
}

void EdomObjPool::_ownStateFrom(const BodyInfo& report)
{
    dashAccel = evector(dashAccel.x(), dashAccel.y());
    selfHead = eangle(report.headAngle);
    // The speed direction is read relative to the newly set head angle.
    selfVel = evector(report.speedAmount, eangle(report.speedDir) + selfHead);
    // The report gives the speed after the cycle's decay.
    const evector moved = (selfVel / PLAYER_DECAY).turned(selfBody);
    // Without a known movement the position stays as it was: adding an
    // unknown one would lose a good estimate.
    if (moved.valid())
        selfPos = selfPos + moved;
}

void EdomObjPool::reviseSelf(const BodyInfo& report)
{
    time = report.time;
    viewQuality = report.viewQuality;
    // Any other view width code leaves the width as it was.
    switch (report.viewWidth) {
        case 0:
            viewWidth = eangle(45.0);
            break;
        case 1:
            viewWidth = eangle(90.0);
            break;
        case 2:
            viewWidth = eangle(180.0);
            break;
        default:
            break;
    }
    kickCount = report.kickCount;
    dashCount = report.dashCount;
    turnCount = report.turnCount;
}

// ---------------------------------------------------------------------------
// Ageing

void EdomObjPool::update(int t)
{
    time = t;
    // Lines also take the head direction; the other objects take only position and body.
    for (SEdomLine& line : lines)
        line.update(selfPos, selfBody, selfHead);
    for (SEdomFlag& flag : flags)
        flag.update(selfPos, selfBody);
    for (MEdomPlayer& player : players)
        player.update(selfPos, selfBody);
    for (MEdomBall& ball : balls)
        ball.update(selfPos, selfBody);
    // Culling right after ageing drops whatever has just reached MAX_AGE.
    cull();
}

namespace {

// Backwards, so that the element moved into a freed place was seen already.
template <typename T, typename Stale>
void eraseWhere(std::vector<T>& v, Stale stale)
{
    for (std::size_t i = v.size(); i-- > 0;) {
        if (stale(v[i]))
            vec_erase(v, static_cast<unsigned int>(i));
    }
}

bool staleOrLost(const EdomObj& obj)
{
    return obj.age >= EdomObjPool::MAX_AGE || !obj.isValid();
}

}  // namespace

void EdomObjPool::cull()
{
    // Lines go only when invalid, never by age.
    eraseWhere(lines, [](const SEdomLine& line) { return !line.isValid(); });
    eraseWhere(flags, staleOrLost);
    eraseWhere(players, staleOrLost);
    eraseWhere(balls, staleOrLost);
}

void EdomObjPool::recalcRelPos()
{
    for (SEdomLine& line : lines)
        line.recalcRelPos(selfPos, selfBody, selfHead);
    for (SEdomFlag& flag : flags)
        flag.recalcRelPos(selfPos, selfBody);
    for (MEdomPlayer& player : players)
        player.recalcRelPos(selfPos, selfBody);
    for (MEdomBall& ball : balls)
        ball.recalcRelPos(selfPos, selfBody);
}

void EdomObjPool::updateSelf() {}
