#include "domainagent.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <new>

#include "domobj_util.h"
#include "hystaction.h"
#include "refmsgs.h"
#include "tvkconfig.h"
#include "utils.h"

namespace {

// A model direction in degrees; 10000 when unknown. The model converts its
// directions between units in place, so its value is never read raw.
double degrees(const eangle& a)
{
    eangle d = a;
    d.toDeg();
    return d.known() ? d.value : domobj::UNKNOWN;
}

// The model's view width is the one of width degrees.
bool viewIs(const eangle& viewWidth, double width)
{
    return std::fabs(degrees(viewWidth) - width) < 0.5;
}

// A model coordinate for the working memory: unknown (or no number) as the
// unknown marker.
float modelCoordinate(double v)
{
    return isKnown(v) ? static_cast<float>(v) : static_cast<float>(domobj::UNKNOWN);
}

}  // namespace

DomainAgent::DomainAgent(AgentParameters* params)
    : TaskOrientedAgent(params),
      model(nullptr),
      projection(),
      spare(),
      stopwatch(),
      seeTime(0),
      prevSeeTime(0),
      bodyTime(0),
      prevBodyTime(0),
      seeInterval(0),
      prevSeeInterval(0),
      decidedOnBody(true),
      seeCount(0),
      prevSeeCount(0),
      firstSwitch(0),
      reportsSinceViewRequest(0),
      commandSent(false),
      prev_speed(0)
{
    model = new (std::nothrow) EdomObjPool();
    if (model == nullptr) {
        std::perror("Could not create Domain Object Pool");
        std::exit(1);
    }
    model->ownTeam = params->teamName;
    std::cout << params->teamName.c_str() << std::endl;
    for (int& d : defenders)
        d = -1;
}

DomainAgent::~DomainAgent()
{
    delete model;
    model = nullptr;
}

// ------------------------------------------------------------- the see cycle

int DomainAgent::reason()
{
    if (params->coach) {
        coachReason();
        return -1;
    }

    prevSeeInterval = seeInterval;
    prevSeeTime = seeTime;
    seeTime = perceived.timeStamp;
    seeInterval = cyclesBetween(seeTime, prevSeeTime);

    // A second visual message of the same cycle, unless the server's clock
    // stands still (before kick-off and in other stops); while the view is
    // not in step with the cycle every visual message only counts.
    const bool clockStopped =
        wm->body != nullptr && wm->prevBody != nullptr && wm->body->time == wm->prevBody->time;
    if ((seeInterval < 1 && !clockStopped) || !viewSynchronised) {
        seeCount++;
        wm->doubleSee = true;
        return -1;
    }

    // A visual message after a gap is late: it decides on the model. One
    // that follows the early decision on the body report closes that cycle.
    bool resync = false;
    wm->useModel = wm->projected;
    if (wm->projected && seeInterval == 1) {
        resync = true;
        wm->useModel = false;
    }
    if (!wm->projected && seeInterval > 1)
        wm->useModel = true;
    wm->projected = false;

    if (seeTime < bodyTime)
        return -1;

    if (wm->useModel) {
        ScopedLock lock(model->mutex);
        _setModelSide();
        _reviseModel();
        if (model->enemyGoalie == -1) {
            for (int i = 0; i < EnvObjPool::MAX_PLAYERS; i++) {
                const Player* p = wm->pool->getPlayer(i);
                if (p == nullptr)
                    break;
                // A goalie seen without its number tells nothing yet.
                if (p->goalie && p->team != team && p->unum >= MIN_UNUM && p->unum <= MAX_UNUM) {
                    model->enemyGoalie = p->unum;
                    wm->enemyGoalieNumber = p->unum;
                    break;
                }
            }
        }
        ol_check();
        const bool turn = _speakingTurn(seeTime);
        const bool ballSeenNow = !model->balls.empty() && model->balls.front().age == 0;
        if (cyclesBetween(seeTime, wm->lastBallSayTime) > 2 && ballSeenNow) {
            if (turn)
                sayShortBallPlayers();
            else
                sayShortBall();
        }
    }

    if (!(resync && decidedOnBody)) {
        if (wm->useModel) {
            {
                ScopedLock lock(model->mutex);
                // Anticipation asks freeZone, which reads the snapshot.
                _snapshotModel();
                if (_anticipationGate(false))
                    anticipate(true);
                _projectModel();
            }
            wm->clearSteps = 36;
            _decideOnProjection();
        } else {
            bool narrowOrNormal;
            {
                ScopedLock lock(model->mutex);
                narrowOrNormal =
                    viewIs(model->viewWidth, 90) || (wm->doubleSee && viewIs(model->viewWidth, 45));
            }
            wm->clearSteps = narrowOrNormal ? 12 : 24;
            if (!wm->bodyDecided) {
                {
                    ScopedLock lock(model->mutex);
                    _setModelSide();
                    _reviseModel();
                    _projectModel();
                }
                _decideOnProjection();
            }
            if (wm->viewRequest == 1)
                sock.sendMessage("(change_view normal high)");
            else if (wm->viewRequest == 2)
                sock.sendMessage("(change_view wide high)");
            wm->viewRequest = -1;
        }
    }

    // The next visual message comes late: decide on the next body report.
    {
        ScopedLock lock(model->mutex);
        const bool high = model->viewQuality == 1;
        const bool wide = viewIs(model->viewWidth, 180);
        const bool special = prevSeeInterval >= 2 && seeInterval == 1;
        if ((special && ((viewIs(model->viewWidth, 90) && high) || wide)) ||
            (!special && wide && high)) {
            wm->projected = true;
            decidedOnBody = false;
        }
    }

    ScopedLock lock(model->mutex);
    _setModelSide();
    if (!wm->useModel && wm->bodyDecided)
        _reviseModel();
    return -1;
}

// ------------------------------------------------------------ the body report

void DomainAgent::ProcessBody(BodyInfo* body)
{
    HystereticAgent::ProcessBody(body);
    prevBodyTime = bodyTime;
    bodyTime = body->time;

    if (body->stamina < 1200) {
        recovery -= 0.002f;
        if (recovery < 0.5)
            recovery = 0.5;
    }
    if (bodyTime == 3000)
        recovery = 1.0;

    if (!viewSynchronised) {
        if (firstSwitch == 0) {
            sock.sendMessage("(change_view narrow low)");
            firstSwitch = 1;
            reportsSinceViewRequest = 0;
        } else if (reportsSinceViewRequest < VIEW_RESYNC_REPORTS) {
            reportsSinceViewRequest++;
        }
        // The narrow low view brings visual messages three, three and two
        // to a cycle: the interval with two closes the pattern.
        if (seeCount == 2 && prevSeeCount == 3) {
            sock.sendMessage("(change_view normal high)");
            viewSynchronised = true;
            firstSwitch = 0;
            return;
        }
        // Still out of step: the request, or the view it asked for, may
        // have been lost on the way. Ask again rather than sit out the match.
        if (reportsSinceViewRequest >= VIEW_RESYNC_REPORTS) {
            sock.sendMessage("(change_view narrow low)");
            reportsSinceViewRequest = 0;
        }
        prevSeeCount = seeCount;
        seeCount = 0;
        // The start move, queued before the first report, stays until the
        // dispatch loop has sent it (a report that comes before the loop
        // waits sends nothing); then what is queued is emptied until the
        // view is in step.
        if (commandSent.load())
            _emptyMainQueue();
        return;
    }

    prevSeeCount = seeCount;
    seeCount = 0;
    wm->deferViewChange = false;

    bool flush = false;
    {
        ScopedLock lock(model->mutex);
        model->update(*body);
        model->reviseSelf(*body);

        // A speed that falls off faster than it decays, or one that goes
        // against the last dash: something stopped the agent.
        const double speed = std::isfinite(body->speedAmount) ? body->speedAmount : 0.0;
        const double push = degrees(model->dashAccel.dir());
        const double moving = normaliseAngle(body->speedDir + body->headAngle);
        wm->collision = isKnown(push) && std::fabs(normaliseAngle(moving - push)) > 159;
        if (speed > 0)
            wm->collision = prev_speed * PLAYER_DECAY / speed > 2.0;
        prev_speed = speed;

        flush = wm->role != WorkingMemory::GOALIE_ROLE && (wm->useModel || wm->doubleSee) &&
                wm->playState == PLAY_ON && _ballAtFeet();
    }
    if (flush && !_anyTagQueued(BALL_AT_FEET_PLANS, BALL_AT_FEET_PLAN_COUNT))
        _emptyMainQueue();

    {
        ScopedLock lock(model->mutex);
        if (viewIs(model->viewWidth, 45) ||
            (model->viewQuality == 0 && viewIs(model->viewWidth, 90)))
            wm->projected = false;
    }
    wm->bodyDecided = false;
    if (wm->viewSyncRequest && body->viewWidth == 1 && wm->useModel && wm->playState == PLAY_ON)
        wm->deferViewChange = true;

    if (!((wm->projected && !decidedOnBody) || wm->deferViewChange))
        return;

    {
        ScopedLock lock(model->mutex);
        ol_check();
        _snapshotModel();
        if (_anticipationGate(true))
            anticipate(false);
        _projectModel();
    }
    wm->clearSteps = 36;
    const bool projected = wm->projected;
    wm->projected = true;
    _decideOnProjection();
    wm->bodyDecided = true;
    wm->projected = projected;
    decidedOnBody = true;
}

// -------------------------------------------------------------- sent commands

void DomainAgent::OnSentCmd(String cmd)
{
    HystereticAgent::OnSentCmd(cmd);
    ScopedLock agent(agentMutex);
    if (cmd.length() == 0)
        return;
    commandSent.store(true);
    ScopedLock lock(model->mutex);
    model->action(lastSentCmd);
}

// ------------------------------------------------------------------ the steps

bool DomainAgent::bodyDirectionGate(const eangle& selfBody)
{
    // A known direction, converted to radians, never exceeds 90.
    return !selfBody.known();
}

bool DomainAgent::inTurn(int t, int u, int period)
{
    if (period < 1)
        return false;
    const long long p = period;
    const long long r =
        (static_cast<long long>(t) - (static_cast<long long>(u) - 1) * p) % (11 * p);
    return r >= 1 && r <= p;
}

bool DomainAgent::_speakingTurn(int t) const
{
    if (model->balls.empty())
        return false;
    const double ballX = model->balls.front().absPos.x();
    const bool attacking = isKnown(ballX) && ballX > 0;
    if (unum == 11 && attacking)
        return false;
    if (inTurn(t, unum, PERIOD))
        return true;
    return unum == 5 && attacking && inTurn(t, 11, PERIOD);
}

void DomainAgent::_setModelSide()
{
    if (wm->side == 'l')
        StatEdomObj::side = StatEdomObj::LEFT;
    else if (wm->side == 'r')
        StatEdomObj::side = StatEdomObj::RIGHT;
}

void DomainAgent::_reviseModel()
{
    model->triangulate(perceived);
    model->reviseBalls(perceived);
    model->revise(perceived);
}

bool DomainAgent::_anticipationGate(bool onBody) const
{
    if (ANTICIPATION == 0 || unum == 11 || !bodyDirectionGate(model->selfBody))
        return false;
    const double x = model->selfPos.x();
    const double y = model->selfPos.y();
    if (!isKnown(x) || !isKnown(y) || x <= 36 || std::fabs(y) >= 25)
        return false;
    if (model->balls.empty())
        return false;
    const double ballDist = model->balls.front().relPos.dist();
    if (!isKnown(ballDist))
        return false;
    return onBody ? ballDist <= 0.9 * KICKABLE_AREA : ballDist < KICKABLE_AREA;
}

void DomainAgent::_projectModel()
{
    _snapshotModel();
    model->project(projection);
    wm->modelOrientation = degrees(model->selfBody);
    wm->modelPosition =
        Point{modelCoordinate(model->selfPos.x()), modelCoordinate(model->selfPos.y())};
    wm->modelPoseValid = true;
}

void DomainAgent::_decideOnProjection()
{
    {
        ScopedLock lock(perceived.mutex);
        poolInUse = &projection;
        wm->pool = &projection;
    }
    TaskOrientedAgent::reason();
    {
        ScopedLock lock(perceived.mutex);
        poolInUse = &perceived;
        wm->pool = &perceived;
    }
}

void DomainAgent::_emptyMainQueue()
{
    ScopedLock lock(commandQueue.mutex);
    commandQueue.removeAll();
}

bool DomainAgent::_ballAtFeet() const
{
    if (model->balls.empty())
        return false;
    const MEdomBall& ball = model->balls.front();
    const double dist = ball.relPos.dist();
    if (!isKnown(dist))
        return false;
    // A ball whose motion is known is cleared a little earlier.
    const bool motionKnown = ball.velocity.dir().known();
    return dist <= (motionKnown ? 0.8 * KICKABLE_AREA : KICKABLE_AREA);
}

void DomainAgent::_snapshotModel()
{
    snapshot.taken = true;
    snapshot.selfPos = model->selfPos;
    snapshot.selfBody = model->selfBody;
    snapshot.players.clear();
    for (const MEdomPlayer& p : model->players)
        snapshot.players.push_back({p.age, p.relPos, p.absPos, p.team, p.num});
}
