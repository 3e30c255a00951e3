/*
 * Revises the model from two sources. A visual message is taken in the order `triangulate` (own
 * body direction and position), `reviseBalls`, then `revise` (goals and players). Each pass
 * revises or adds models from the sightings, then lets `_viewCone` test the models not seen and
 * remove any left unplaced. Heard reports from team-mates and the coach give field-frame positions
 * and velocities. These replace models of the same player when fresher, or merge with a nearby
 * vague one. Most player passes end with `truncatePlayers` to bound the model count.
 */
#include <algorithm>

#include "domobj_util.h"
#include "domobjpool.h"

namespace {

using Team = MEdomPlayer::m_edom_player_team;

// A flag the server did not name has no place on the field.
bool unnamed(const Flag* flag)
{
    return flag->kind == ' ' && flag->letter1 == ' ' && flag->letter2 == ' ' && flag->number == -1;
}

bool knownIdentity(const MEdomPlayer& p)
{
    return p.team != MEdomPlayer::UNKNOWN_TEAM && p.num != MEdomPlayer::UNKNOWN_NUM;
}

bool samePlayer(const MEdomPlayer& a, const MEdomPlayer& b)
{
    return knownIdentity(a) && knownIdentity(b) && a.team == b.team && a.num == b.num;
}

// Whether a and b may be one player by what is known of their identities.
bool compatible(const MEdomPlayer& a, const MEdomPlayer& b)
{
    // Examples: OWN 7 and a model with no team or number are compatible; OWN 7 and OWN 8 are not;
    // OWN 7 and OWN with no number are. Two models without team match only on equal numbers, both
    // unknown included.
    const bool aKnown = a.team != MEdomPlayer::UNKNOWN_TEAM;
    const bool bKnown = b.team != MEdomPlayer::UNKNOWN_TEAM;
    if (!aKnown && !bKnown)
        return a.num == b.num;
    if (!aKnown)
        return a.num == MEdomPlayer::UNKNOWN_NUM;
    if (!bKnown)
        return b.num == MEdomPlayer::UNKNOWN_NUM;
    if (a.team != b.team)
        return false;
    return a.num == MEdomPlayer::UNKNOWN_NUM || b.num == MEdomPlayer::UNKNOWN_NUM;
}

// Near enough for one player, within a tenth of a's distance from the agent
// and a metre. Without both positions and a's distance nothing is close.
bool close(const MEdomPlayer& a, const MEdomPlayer& b)
{
    const double apart = (a.absPos - b.absPos).dist();
    const double seen = a.relPos.dist();
    // Example: with a seen 20 m away, the two may lie up to 3 m apart.
    return isKnown(apart) && isKnown(seen) && apart < 0.1 * seen + 1.0;
}

double widened(float v)
{
    return static_cast<double>(v);
}

}  // namespace

// ---------------------------------------------------------------------------
// Own pose

void EdomObjPool::triangulate(EnvObjPool& seen)
{
    const char sideLetter = StatEdomObj::side == StatEdomObj::LEFT ? 'l' : 'r';
    if (seen.lineCount > 0) {
        seen.lineCursor = 0;
        const Line* line = seen.FarthestLine();
        // The body direction comes from the farthest line alone: its seen direction relative to
        // the head, folded by 180 degrees when above 90, plus that line's direction as given for
        // the agent's side, less the head angle.
        const eangle toHead = eangle(widened(line->dir)) - selfHead;
        eangle b = eangle(90.0) - toHead;
        if (b > eangle(90.0))
            b = b - eangle(180.0);
        b = b + eangle(widened(line->dir_from_centre(sideLetter)));
        selfBody = b - selfHead;

        if (seen.flagCount > 0) {
            // The nearest named flag before the first unnamed one after the
            // first slot. An unnamed flag never places the agent: the
            // position it stands for is not known.
            seen.flagCursor = 0;
            // flags[0] is the first candidate; when it is unnamed, the next flag from the cursor
            // replaces it.
            const Flag* best = seen.flags[0];
            if (unnamed(best))
                best = seen.nextFlag();
            // The scan stops at the first unnamed flag after that, so flags beyond it are never
            // considered.
            for (const Flag* f = seen.nextFlag(); f != nullptr && !unnamed(f);
                 f = seen.nextFlag()) {
                if (best == nullptr || unnamed(best) || f->dist < best->dist)
                    best = f;
            }
            // A flag seen without its distance (a low-quality view) cannot
            // place the agent either; the dead-reckoned position stays.
            if (best != nullptr && !unnamed(best) && isKnown(best->dist) && isKnown(best->dir) &&
                selfBody.known()) {
                const evector flagPos(widened(best->get_x(sideLetter)),
                                      widened(best->get_y(sideLetter)));
                // The agent lies the flag's distance back from the flag's field position, along
                // the seen direction turned by the new body direction.
                selfPos =
                    flagPos - evector(widened(best->dist), eangle(widened(best->dir)) + selfBody);
            }
        }
    }
    // Relative positions are recomputed from the pose even when no line was seen.
    recalcRelPos();
}

// ---------------------------------------------------------------------------
// Sightings

template <typename T>
void EdomObjPool::_viewCone(std::vector<T>& models)
{
    // Backwards, so the element vec_erase moves into a freed slot has been handled already; age 0
    // marks a model confirmed this cycle.
    for (std::size_t i = models.size(); i-- > 0;) {
        if (models[i].age == 0)
            continue;
        models[i].revise(selfHead, viewWidth);
        if (!models[i].isValid())
            vec_erase(models, static_cast<unsigned int>(i));
    }
}

void EdomObjPool::reviseBalls(EnvObjPool& seen)
{
    if (seen.ball != nullptr) {
        const Ball& b = *seen.ball;
        auto sight = [&](MEdomBall& model) {
            model.revise(selfPos, selfBody, selfVel, widened(b.dist), widened(b.dir),
                         widened(b.distChg), widened(b.dirChg));
        };
        // Every ball model takes the one sighting. A first model is made if none exists, and all
        // are then merged into the first, so at most one remains.
        for (MEdomBall& model : balls)
            sight(model);
        if (balls.empty()) {
            MEdomBall model;
            sight(model);
            balls.push_back(model);
        }
        while (balls.size() > 1) {
            balls[0].merge(balls[1]);
            vec_erase(balls, 1);
        }
    }
    _viewCone(balls);
}

void EdomObjPool::revise(EnvObjPool& seen)
{
    seenLines = seen.lineCount;
    seenFlags = seen.flagCount;
    seenPlayers = seen.playerCount;
    seenBalls = seen.ballCount;
    prevSeeTime = seeTime;
    seeTime = seen.timeStamp;
    reviseLines(seen);
    reviseFlags(seen);
    revisePlayers(seen);
}

void EdomObjPool::reviseLines(EnvObjPool&) {}

void EdomObjPool::reviseFlags(EnvObjPool& seen)
{
    if (seen.goalCount > 0) {
        seen.goalCursor = 0;
        // Each goal is named by its side letter, or else by where it would lie from the current
        // pose; a goal that can be named neither way is skipped.
        for (const Goal* g = seen.goals[0]; g != nullptr; g = seen.nextGoal()) {
            SEdomFlag::s_edom_flag_name name = SEdomFlag::getName('g', g->side, ' ', -1);
            if (name == SEdomFlag::UNKNOWN_FLAG)
                name = SEdomFlag::getName(selfPos, selfBody, widened(g->dist), widened(g->dir));
            if (name == SEdomFlag::UNKNOWN_FLAG)
                continue;
            bool revised = false;
            // Every flag model of that name is revised; a new one is added only when none matched.
            for (SEdomFlag& flag : flags) {
                if (flag.name == name) {
                    flag.revise(widened(g->dist), widened(g->dir), name);
                    revised = true;
                }
            }
            if (!revised) {
                SEdomFlag flag;
                flag.revise(widened(g->dist), widened(g->dir), name);
                flags.push_back(flag);
            }
        }
    }
    _viewCone(flags);
}

void EdomObjPool::_sightPlayer(const Player& p)
{
    // A player seen without a team name is of no known team, even while the
    // own team's name is still empty.
    Team team = MEdomPlayer::ENEMY;
    // A named team other than ownTeam counts as the enemy.
    if (p.team.length() == 0)
        team = MEdomPlayer::UNKNOWN_TEAM;
    else if (p.team == ownTeam)
        team = MEdomPlayer::OWN;
    int num = p.unum;
    // The blank identity makes the number unknown, so such a sighting never matches a numbered
    // model and always makes a new one.
    if (team == blankTeam && num == blankNum)
        num = MEdomPlayer::UNKNOWN_NUM;

    auto sight = [&](MEdomPlayer& model) {
        model.revise(selfPos, selfBody, selfVel, widened(p.dist), widened(p.dir),
                     widened(p.distChg), widened(p.dirChg), widened(p.bodyDir), widened(p.headDir),
                     team, num);
    };
    bool revised = false;
    // A fully identified sighting revises every model with that identity; any other sighting adds
    // a new model for the merge pass to join.
    if (team != MEdomPlayer::UNKNOWN_TEAM && num != MEdomPlayer::UNKNOWN_NUM) {
        for (MEdomPlayer& model : players) {
            if (model.team == team && model.num == num) {
                sight(model);
                revised = true;
            }
        }
    }
    if (!revised) {
        MEdomPlayer model;
        sight(model);
        players.push_back(model);
    }
}

template <typename Rule>
void EdomObjPool::_mergePlayers(Rule merge)
{
    // After a merge, j starts again at i + 1: the erase moved the last model into slot j, and the
    // merged model at i may now match models it did not match before.
    for (std::size_t i = 0; i < players.size(); ++i) {
        std::size_t j = i + 1;
        while (j < players.size()) {
            if (merge(players[i], players[j])) {
                players[i].merge(players[j]);
                vec_erase(players, static_cast<unsigned int>(j));
                j = i + 1;
            } else {
                ++j;
            }
        }
    }
}

void EdomObjPool::revisePlayers(EnvObjPool& seen)
{
    if (seenPlayers > 0) {
        seen.playerCursor = 0;
        for (const Player* p = seen.players[0]; p != nullptr; p = seen.nextPlayer())
            _sightPlayer(*p);
        _mergePlayers([](const MEdomPlayer& a, const MEdomPlayer& b) {
            // Models of one identity always merge; otherwise only a pair of different ages that
            // could be one player and lie close.
            return samePlayer(a, b) || (a.age != b.age && compatible(a, b) && close(a, b));
        });
    }
    _viewCone(players);
    truncatePlayers();
}

// ---------------------------------------------------------------------------
// Heard reports

void EdomObjPool::_catchUp(MEdomBall& ball, int reportTime)
{
    // A report older than the cull age leaves an object that is dropped at
    // the next cycle anyway; stepping further would only cost time (a wild
    // time stamp could ask for billions of steps).
    const long long behind = static_cast<long long>(time) - reportTime;
    // A report from the future gives a negative count and no steps.
    const long long steps = std::min<long long>(behind, MAX_AGE);
    for (long long i = 0; i < steps; ++i)
        ball.update(selfPos, selfBody);
}

void EdomObjPool::reviseBalls(const evector& abs, const evector& vel, int reportAge, int reportTime)
{
    if (balls.empty()) {
        MEdomBall ball;
        ball.revise(selfPos, selfBody, selfVel, abs, vel, reportAge);
        _catchUp(ball, reportTime);
        balls.push_back(ball);
        return;
    }
    // The report's age as of now. Example: time 100, reportTime 98 and reportAge 1 give 3; a model
    // of age 5 is replaced and then stepped twice.
    const long long ageNow = static_cast<long long>(time) + reportAge - reportTime;
    if (ageNow < balls[0].age) {
        balls[0].revise(selfPos, selfBody, selfVel, abs, vel, reportAge);
        _catchUp(balls[0], reportTime);
    }
}

void EdomObjPool::reviseTeamPlayers(int n, const evector& abs, const evector& vel,
                                    const eangle& bodyDir, Team t, int reportAge)
{
    auto same = std::find_if(players.begin(), players.end(), [&](const MEdomPlayer& m) {
        return m.team == t && m.num == n && n != MEdomPlayer::UNKNOWN_NUM;
    });
    if (same != players.end()) {
        // A known model is replaced only when it is older than the report by more than one cycle;
        // the following update then moves it one cycle and ages it by one.
        if (static_cast<long long>(same->age) > static_cast<long long>(reportAge) + 1) {
            same->revise(selfPos, selfBody, abs, vel, bodyDir, t, n, reportAge);
            same->update(selfPos, selfBody);
        }
    } else {
        MEdomPlayer p;
        p.revise(selfPos, selfBody, abs, vel, bodyDir, t, n, reportAge);
        p.update(selfPos, selfBody);
        // The first model that lies close and is either wholly unidentified, or of the same team
        // with a number missing on one side, is folded into the new one and removed.
        bool merged = false;
        for (std::size_t i = 0; i < players.size(); ++i) {
            const MEdomPlayer& q = players[i];
            const bool unidentified =
                q.team == MEdomPlayer::UNKNOWN_TEAM && q.num == MEdomPlayer::UNKNOWN_NUM;
            const bool sameTeam =
                q.team == t && (q.num == MEdomPlayer::UNKNOWN_NUM || n == MEdomPlayer::UNKNOWN_NUM);
            if ((unidentified || sameTeam) && close(q, p)) {
                p.merge(q);
                vec_erase(players, static_cast<unsigned int>(i));
                merged = true;
                break;
            }
        }
        // A new model is kept only when it was merged or has a field position.
        if (merged || p.absPos.valid())
            players.push_back(p);
    }
    truncatePlayers();
}

void EdomObjPool::revisePlayersOnCoach(int n, const evector& abs, const evector& vel,
                                       const eangle& bodyDir, Team t, int reportAge)
{
    MEdomPlayer p;
    p.revise(selfPos, selfBody, abs, vel, bodyDir, t, n, reportAge);
    // Only placed players are added, and no existing model is searched for.
    if (p.absPos.valid())
        players.push_back(p);
}

void EdomObjPool::revisePlayers(int n, const evector& abs, const evector& vel,
                                const eangle& bodyDir)
{
    auto mate = std::find_if(players.begin(), players.end(), [&](const MEdomPlayer& m) {
        // A team-mate model with age 0 is not matched, so a new model is added beside it instead.
        return m.team == MEdomPlayer::OWN && m.num == n && m.age > 0;
    });
    if (mate != players.end()) {
        mate->revise(selfPos, selfBody, abs, vel, bodyDir, MEdomPlayer::OWN, n, 0);
    } else {
        MEdomPlayer p;
        p.revise(selfPos, selfBody, abs, vel, bodyDir, MEdomPlayer::OWN, n, 0);
        players.push_back(p);
    }
    _mergePlayers([](const MEdomPlayer& a, const MEdomPlayer& b) {
        const bool vague = a.team == MEdomPlayer::UNKNOWN_TEAM ||
                           b.team == MEdomPlayer::UNKNOWN_TEAM ||
                           a.num == MEdomPlayer::UNKNOWN_NUM || b.num == MEdomPlayer::UNKNOWN_NUM;
        // Only distinct identities of different ages that lie close merge, and only where at least
        // one side lacks a team or number.
        return !samePlayer(a, b) && a.age != b.age && close(a, b) && vague;
    });
    truncatePlayers();
}

void EdomObjPool::truncatePlayers()
{
    while (players.size() > static_cast<std::size_t>(MAX_PLAYER_MODELS)) {
        // The model with the highest age goes first; on a tie, the one with the earliest index.
        std::size_t oldest = 0;
        for (std::size_t i = 1; i < players.size(); ++i) {
            if (players[i].age > players[oldest].age)
                oldest = i;
        }
        vec_erase(players, static_cast<unsigned int>(oldest));
    }
}

void EdomObjPool::cleanPlayers()
{
    players.clear();
}
