// The ball and player messages between team-mates, the reading of the own
// coach's messages into the world model, and the referee words that take the
// ball out of it.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "domainagent.h"
#include "domobj_util.h"
#include "tvkconfig.h"

namespace {

using Team = MEdomPlayer::m_edom_player_team;

const double UNKNOWN = domobj::UNKNOWN;

// The "none" codes of a message's player part.
const int NO_NUMBER = 15;
const int NO_DIST = 63;
const int NO_DIR = 63;
const int NO_VEL = 7;
// The body limits of the ball and the player message.
const int BALL_BODY_LIMIT = 7;
const int PLAYER_BODY_LIMIT = 31;

// A ball is news for team-mates within this ring around the agent (the outer
// edge is SAYBALL_DIST).
const double SAY_BALL_INNER = 3.0;
// The largest codes of a ball message's ball part: velocity times 10, the
// distance from the centre times 10, the direction / 3.
const long MAX_BALL_VEL10 = 27;
const long MAX_BALL_DIST10 = 629;
const long MAX_BALL_DIR3 = 62;

// Where the fields of one player part lie (first bit of each; team and
// number -1 where the part has none) and the width of its body magnitude.
struct PartLayout {
    int team;
    int number;
    int dist;
    int dir;
    int vx;
    int vy;
    int body;
    int bodyWidth;
};

// The ball message's player part follows the ball fields, which end at bit 29. Each signed field
// takes one sign bit more than its width, so the part runs team 30, number 31–34, distance 35–40,
// direction 41–47, vx 48–51, vy 52–55 and body 56–59.
const PartLayout BALL_PLAYER = {30, 31, 35, 41, 48, 52, 56, 3};
// Starts at bit 1, next to the message-kind bit 0. Distance is 1–6, direction 7–13, vx 14–17, vy
// 18–21 and body 22–27. The speaker's team and number come from the hearing, not the bits.
const PartLayout SPEAKER = {-1, -1, 1, 7, 14, 18, 22, 5};
// Follows the speaker part at bit 28 and ends at bit 59, as the ball message's player part does.
const PartLayout SECOND = {28, 29, 33, 39, 46, 50, 54, 5};

// The referee words after which the ball is somewhere else.
const char* const BALL_MOVING_WORDS[] = {"foul_l",
                                         "foul_r",
                                         "free_kick_l",
                                         "free_kick_r",
                                         "indirect_free_kick_l",
                                         "indirect_free_kick_r",
                                         "goal_kick_l",
                                         "goal_kick_r",
                                         "corner_kick_l",
                                         "corner_kick_r",
                                         "goal_l",
                                         "goal_r",
                                         "kick_off_l",
                                         "kick_off_r",
                                         "offside_r",
                                         "offside_l"};

// Compares the whole string, so a text that only contains one of the words does not match.
bool movesBall(const String& text)
{
    for (const char* word : BALL_MOVING_WORDS)
        if (std::strcmp(text.c_str(), word) == 0)
            return true;
    return false;
}

// One part's values, codes to numbers.
void readPart(const ShortMessage& m, const PartLayout& at, HeardPlayer& out)
{
    // A negative offset in the layout skips the field, so the speaker part leaves mate and number
    // as they were.
    if (at.team >= 0)
        out.mate = m.bit(at.team);
    if (at.number >= 0)
        out.number = static_cast<int>(m.getUnsigned(at.number, 4));

    const long dist = static_cast<long>(m.getUnsigned(at.dist, 6));
    // Distance is in whole metres, and 63 is the largest 6-bit code, reserved for none.
    out.dist = dist == NO_DIST ? UNKNOWN : static_cast<double>(dist);
    const long dir = m.getSigned(at.dir, 6);
    // Direction codes are 3-degree steps. For example, code -10 reads as -30; a magnitude of 63 is
    // none.
    out.dir = std::labs(dir) == NO_DIR ? UNKNOWN : 3.0 * static_cast<double>(dir);
    const long vx = m.getSigned(at.vx, 3);
    // Velocity codes are tenths, so code 5 reads as 0.5; a magnitude of 7 is none.
    out.vx = std::labs(vx) == NO_VEL ? UNKNOWN : static_cast<double>(vx) / 10.0;
    const long vy = m.getSigned(at.vy, 3);
    out.vy = std::labs(vy) == NO_VEL ? UNKNOWN : static_cast<double>(vy) / 10.0;
    // The largest body code is 2^width-1: 7 for width 3 and 31 for width 5.
    const double limit = static_cast<double>((1L << at.bodyWidth) - 1);
    // The code is scaled so that ±limit reads as ±180 degrees. For example, code 4 of width 3
    // gives 4·180/7 ≈ 102.9.
    const double body = static_cast<double>(m.getSigned(at.body, at.bodyWidth)) * 180.0 / limit;
    out.body = std::fabs(body) > 180.0 ? UNKNOWN : body;
}

// One part's codes into the bits; the ball message sends the magnitudes of
// the number and the distance, the player message sends them as they are.
void writePart(ShortMessage& m, const PartLayout& at, bool magnitudes, int team, int number,
               int dist, int dir, int vx, int vy, int body)
{
    // The most negative int has no magnitude of its own; the field saturates
    // long before it.
    auto unsignedValue = [magnitudes](int v) -> long {
        // Without magnitudes, or for a non-negative value, the code goes out unchanged; otherwise
        // a negative value is sent as its magnitude.
        if (!magnitudes || v >= 0)
            return v;
        return v == std::numeric_limits<int>::min() ? std::numeric_limits<int>::max() : -v;
    };
    // The team is a single bit, which readPart reads back as mate.
    if (at.team >= 0)
        m.setUnsigned(at.team, 1, team);
    if (at.number >= 0)
        m.setUnsigned(at.number, 4, unsignedValue(number));
    m.setUnsigned(at.dist, 6, unsignedValue(dist));
    // Direction, velocities and body keep their sign in the signed fields.
    m.setSigned(at.dir, 6, dir);
    m.setSigned(at.vx, 3, vx);
    m.setSigned(at.vy, 3, vy);
    m.setSigned(at.body, at.bodyWidth, body);
}

// The nearest code of v, or limit when v is unknown or the code reaches the
// limit in magnitude (beyond it only when strict is false).
int limitedCode(double v, int limit, bool strict = false)
{
    // An unknown value gets the limit, which the callers pass as the field's none code.
    if (!isKnown(v))
        return limit;
    const double r = std::rint(v);
    const double bound = static_cast<double>(limit);
    // In the default mode a code equal to the limit also becomes the limit. For example, a
    // distance of 62.6 rounds to 63, which is none. A direction of -200° gives -67 and comes back
    // as +63. Strict mode, used for body, keeps ±limit itself, so 180° with limit 31 stays 31.
    if (strict ? std::fabs(r) > bound : std::fabs(r) >= bound)
        return limit;
    return static_cast<int>(r);
}

// The nearest code of v when it lies within limit in magnitude.
bool codeWithin(double v, long limit, long& code)
{
    // On failure the code is left as it was.
    if (!isKnown(v))
        return false;
    const double r = std::rint(v);
    // The limit itself is accepted. A velocity of 2.7 gives 27 and is kept; 2.8 gives 28 and is
    // refused.
    if (std::fabs(r) > static_cast<double>(limit))
        return false;
    code = static_cast<long>(r);
    return true;
}

// A ball heard at time stamp t is a report of the cycle before.
int cycleBefore(int t)
{
    // Keeps the time at the lowest int rather than overflowing.
    return t > std::numeric_limits<int>::min() ? t - 1 : t;
}

bool shirtNumber(long n)
{
    // Accepts 1 to SHIRTS, inclusive at both ends.
    return n >= 1 && n <= TaskOrientedAgent::SHIRTS;
}

}  // namespace

// ------------------------------------------------------------ the readers

evector HeardPlayer::position() const
{
    return evector(dist, eangle(dir));
}

evector HeardPlayer::velocity() const
{
    return evector(vx, vy);
}

evector HeardBall::position() const
{
    return evector(dist, eangle(dir));
}

evector HeardBall::velocity() const
{
    return evector(vx, vy);
}

// Bit 0 marks a ball message. The fields are vx at 1, vy at 7, distance in tenths at 13 and
// direction in 3-degree steps at 23. None of these fields has a none code, so every code reads as
// a value; for example, distance code 629 gives 62.9.
HeardBall MessageReader::ball(const ShortMessage& m)
{
    HeardBall out;
    out.vx = static_cast<double>(m.getSigned(1, 5)) / 10.0;
    out.vy = static_cast<double>(m.getSigned(7, 5)) / 10.0;
    out.dist = static_cast<double>(m.getUnsigned(13, 10)) / 10.0;
    out.dir = 3.0 * static_cast<double>(m.getSigned(23, 6));
    readPart(m, BALL_PLAYER, out.player);
    return out;
}

HeardPlayers MessageReader::players(const ShortMessage& m)
{
    HeardPlayers out;
    // The speaker part carries no number, so the caller fills it in from the hearing.
    readPart(m, SPEAKER, out.speaker);
    readPart(m, SECOND, out.second);
    return out;
}

bool MessageReader::fieldState(const String& text, HeardField& out)
{
    // A text that does not read as a field-state message returns false and leaves out untouched.
    ShortMessage m(TaskOrientedAgent::FIELD_STATE_CHARS);
    if (!m.read(text))
        return false;
    // The ball comes first, with distance in tenths at bits 0–9 and direction in whole degrees at
    // bits 10–18.
    out.ballDist = static_cast<double>(m.getUnsigned(0, 10)) / 10.0;
    out.ballDir = static_cast<double>(m.getSigned(10, 8));
    for (int r = 0; r < HeardField::RECORDS; r++) {
        // Each record is 34 bits from bit 19. Distance takes 10 bits in tenths, direction 8 bits
        // in whole degrees at +10, vx at +19, vy at +23, and body in 3-degree steps at +27, ending
        // at +33.
        const int at = 19 + 34 * r;
        HeardPlayer& p = out.players[r];
        p.mate = r < TaskOrientedAgent::SHIRTS;
        // The first SHIRTS records are team-mates 1 to SHIRTS. Later records are opponents
        // numbered from 1, so record SHIRTS is opponent 1.
        p.number = p.mate ? r + 1 : r + 1 - TaskOrientedAgent::SHIRTS;
        p.dist = static_cast<double>(m.getUnsigned(at, 10)) / 10.0;
        p.dir = static_cast<double>(m.getSigned(at + 10, 8));
        p.vx = static_cast<double>(m.getSigned(at + 19, 3)) / 10.0;
        p.vy = static_cast<double>(m.getSigned(at + 23, 3)) / 10.0;
        p.body = 3.0 * static_cast<double>(m.getSigned(at + 27, 6));
    }
    return true;
}

int MessageReader::defenderList(const String& text, int* slots, int count)
{
    const char* s = text.c_str();
    // Only a text starting with '?' is a defender list; anything else writes no slot.
    if (s[0] != '?')
        return 0;
    int read = 0;
    // Reading stops at the end of the text, at a second '?', or once count slots are filled. Slots
    // past the count returned keep their old values.
    for (const char* c = s + 1; *c != '\0' && *c != '?' && read < count; c++) {
        const int n = *c - 'A';
        // Each letter is offset from 'A': 'C' gives defender 2. 'A' gives 0, which is no shirt, so
        // the slot is stored as -1.
        slots[read++] = shirtNumber(n) ? n : -1;
    }
    return read;
}

// ------------------------------------------------------------- hearing

void DomainAgent::ProcessAudio(String msg, int time, int sender, float dir, long number)
{
    // The base class handles the message first. The ball models are dropped only after that, under
    // the model's mutex.
    TaskOrientedAgent::ProcessAudio(msg, time, sender, dir, number);
    if (movesBall(msg)) {
        ScopedLock lock(model->mutex);
        model->balls.clear();
    }
}

void DomainAgent::ProcessShortMessage(Tokenizer& tok, long number, int time)
{
    ShortMessage m;
    // Unreadable texts and stamina reports produce no update.
    if (!m.read(tok.GetString()) || m.isStaminaReport())
        return;
    // Coordination is tested before the kind bit. After that, bit 0 set means a ball message, as
    // written by encodeBall. encodePlayer's parts begin at bit 1 and leave bit 0 as the message
    // had it.
    if (m.isCoordMessage())
        _hearCoordination(m, time);
    else if (m.bit(0))
        _hearBall(MessageReader::ball(m), time);
    else
        _hearPlayers(MessageReader::players(m), number);
}

void DomainAgent::_hearCoordination(const ShortMessage& m, int time)
{
    // The 4-bit number at bit 7 addresses one team-mate; a message meant for another is ignored.
    if (static_cast<long>(m.getUnsigned(7, 4)) != unum)
        return;
    // The receive point is in hundredths and the coordination point in tenths. All four are
    // stamped with the hearing time.
    wm->coordReceiveX = static_cast<float>(m.getSigned(11, 13)) / 100.0f;
    wm->coordReceiveY = static_cast<float>(m.getSigned(25, 12)) / 100.0f;
    wm->coordX = static_cast<float>(m.getSigned(38, 10)) / 10.0f;
    wm->coordY = static_cast<float>(m.getSigned(49, 9)) / 10.0f;
    wm->coordTime = time;
}

void DomainAgent::_hearBall(const HeardBall& heard, int time)
{
    ScopedLock lock(model->mutex);
    // Team-mates hear a ball one cycle after it was seen, so it is revised at the time before.
    model->reviseBalls(heard.position(), heard.velocity(), 0, cycleBefore(time));
    if (heard.player.named())
        _reviseHeard(heard.player, heard.player.mate ? MEdomPlayer::OWN : MEdomPlayer::ENEMY);
}

void DomainAgent::_hearPlayers(const HeardPlayers& heard, long speaker)
{
    ScopedLock lock(model->mutex);
    // The hearing names the speaker; a number no team-mate wears is no one.
    if (shirtNumber(speaker)) {
        HeardPlayer self = heard.speaker;
        self.number = static_cast<int>(speaker);
        _reviseHeard(self, MEdomPlayer::OWN);
    }
    const HeardPlayer& second = heard.second;
    if (!second.named())
        return;
    // A team-mate reported with this agent's own number is not revised, so others' reports never
    // move the agent's own entry.
    if (!second.mate)
        _reviseHeard(second, MEdomPlayer::ENEMY);
    else if (second.number != unum)
        _reviseHeard(second, MEdomPlayer::OWN);
}

void DomainAgent::_reviseHeard(const HeardPlayer& p, int team)
{
    model->reviseTeamPlayers(p.number, p.position(), p.velocity(), p.bodyDir(),
                             static_cast<Team>(team), 0);
    // Every opponent revision reruns ol_check, so the offside line follows heard opponents as well
    // as seen ones.
    if (team == MEdomPlayer::ENEMY)
        ol_check();
}

void DomainAgent::ProcessCoachMessage(String text)
{
    if (text.length() == 0)
        return;
    // A '?' text is always taken as a defender list, even one that yields no slots.
    if (text.c_str()[0] == '?') {
        MessageReader::defenderList(text, defenders, DEFENDER_SLOTS);
        return;
    }
    HeardField field;
    if (!MessageReader::fieldState(text, field))
        return;
    ScopedLock lock(model->mutex);
    // The coach's ball has no heard velocity, so it is revised at rest at the body time.
    model->reviseBalls(evector(field.ballDist, eangle(field.ballDir)), evector(0.0, 0.0), 0,
                       bodyTime);
    // The players are cleaned before the coach's records are loaded.
    model->cleanPlayers();
    for (const HeardPlayer& p : field.players) {
        // The coach's record of this agent is skipped.
        if (p.mate && p.number == unum)
            continue;
        model->revisePlayersOnCoach(p.number, p.position(), p.velocity(), p.bodyDir(),
                                    p.mate ? MEdomPlayer::OWN : MEdomPlayer::ENEMY, 0);
    }
}

// -------------------------------------------------------------- saying

DomainAgent::SelfCodes DomainAgent::_selfCodes(int bodyLimit) const
{
    // The own velocity goes through frameTurn with the own body direction before it is coded.
    const evector vel = domobj::frameTurn(model->selfVel, model->selfBody);
    SelfCodes codes;
    codes.dist = limitedCode(model->selfPos.dist(), NO_DIST);
    codes.dir = limitedCode(_deg(model->selfPos.dir()) / 3.0, NO_DIR);
    codes.vx = limitedCode(vel.x() * 10.0, NO_VEL);
    codes.vy = limitedCode(vel.y() * 10.0, NO_VEL);
    // Body is scaled to bodyLimit. For example, 90° with limit 31 gives 15.5, which rounds to 16;
    // with limit 7 it gives 3.5, which rounds to 4.
    codes.body = limitedCode(_deg(model->selfBody) * bodyLimit / 180.0, bodyLimit, true);
    return codes;
}

bool DomainAgent::sayShortBall()
{
    // False means no ball message was due, and sayShortBallPlayers then considers a player
    // message.
    if (model->balls.empty())
        return false;
    const MEdomBall& ball = model->balls[0];
    const double d = ball.relPos.dist();
    // Only a ball more than 3 and at most SAYBALL_DIST from the agent is said.
    if (!isKnown(d) || d > SAYBALL_DIST || d <= SAY_BALL_INNER)
        return false;

    long vx10 = 0;
    long vy10 = 0;
    long d10 = 0;
    long a3 = 0;
    // When any ball code is out of range nothing is sent. The result is still true, so the caller
    // sends no player message either.
    if (!codeWithin(ball.velocity.x() * 10.0, MAX_BALL_VEL10, vx10) ||
        !codeWithin(ball.velocity.y() * 10.0, MAX_BALL_VEL10, vy10) ||
        !codeWithin(ball.absPos.dist() * 10.0, MAX_BALL_DIST10, d10) ||
        !codeWithin(_deg(ball.absPos.dir()) / 3.0, MAX_BALL_DIR3, a3))
        return true;

    int team = 0;
    int number = 0;
    int dist = 0;
    int dir = 0;
    int vx = 0;
    int vy = 0;
    int body = 0;
    oodl_player(number, dist, dir, vx, vy, body, BALL_BODY_LIMIT);
    // With no opponent to report, the part describes the speaker: team bit 1 and its own number.
    if (number == NO_NUMBER) {
        const SelfCodes self = _selfCodes(BALL_BODY_LIMIT);
        team = 1;
        number = unum;
        dist = self.dist;
        dir = self.dir;
        vx = self.vx;
        vy = self.vy;
        body = self.body;
    }
    SendShortAudioMessage(encodeBall(static_cast<int>(vx10), static_cast<int>(vy10),
                                     static_cast<int>(d10), static_cast<int>(a3), team, number,
                                     dist, dir, vx, vy, body));
    return true;
}

void DomainAgent::sayShortBallPlayers()
{
    // A ball message, or a due ball whose codes did not fit, ends the turn.
    if (sayShortBall())
        return;
    // The agent stays silent when any team-mate stands within SAYBALL_DIST of the ball.
    if (!model->balls.empty()) {
        const evector& ball = model->balls[0].absPos;
        for (const MEdomPlayer& p : model->players) {
            if (p.team != MEdomPlayer::OWN)
                continue;
            const double apart = (p.absPos - ball).dist();
            if (isKnown(apart) && apart <= SAYBALL_DIST)
                return;
        }
    }
    const SelfCodes self = _selfCodes(PLAYER_BODY_LIMIT);
    int number = 0;
    int dist = 0;
    int dir = 0;
    int vx = 0;
    int vy = 0;
    int body = 0;
    oodl_player(number, dist, dir, vx, vy, body, PLAYER_BODY_LIMIT);
    // The team bit is 1 only when no opponent was found; the second part then holds only none
    // codes.
    const int team = number == NO_NUMBER ? 1 : 0;
    SendShortAudioMessage(encodePlayer(self.dist, self.dir, self.vx, self.vy, self.body, team,
                                       number, dist, dir, vx, vy, body));
}

void DomainAgent::oodl_player(int& number, int& distance, int& direction, int& vx, int& vy,
                              int& body, int bodyLimit)
{
    // Every output starts as its none code, and these are returned when no opponent qualifies.
    number = NO_NUMBER;
    distance = NO_DIST;
    direction = NO_DIR;
    vx = NO_VEL;
    vy = NO_VEL;
    body = bodyLimit;

    // Opponents seen in this cycle, with a place.
    auto seenNow = [](const MEdomPlayer& p) {
        return p.team == MEdomPlayer::ENEMY && p.age == 0 && isKnown(p.absPos.x());
    };

    double line = wm->offsideLine;
    const MEdomPlayer* candidate = nullptr;
    double deepestNamed = -std::numeric_limits<double>::infinity();
    for (const MEdomPlayer& p : model->players) {
        // The deepest coach-named defender seen this cycle replaces the line, even when he stands
        // behind it.
        if (seenNow(p) && p.num >= 1 && opp_def(p.num) && p.absPos.x() > deepestNamed) {
            deepestNamed = p.absPos.x();
            candidate = &p;
        }
    }
    if (candidate != nullptr)
        line = deepestNamed;

    const MEdomPlayer* deepest = nullptr;
    const MEdomPlayer* second = nullptr;
    // Among opponents beyond the line, the two largest x are kept. For example, with the line at
    // 12 and opponents at 20 and 15, the line becomes 15 and that opponent is reported.
    for (const MEdomPlayer& p : model->players) {
        if (!seenNow(p) || !(p.absPos.x() > line))
            continue;
        if (deepest == nullptr || p.absPos.x() > deepest->absPos.x()) {
            second = deepest;
            deepest = &p;
        } else if (second == nullptr || p.absPos.x() > second->absPos.x()) {
            second = &p;
        }
    }
    if (second != nullptr) {
        line = second->absPos.x();
        candidate = second;
    }

    // Nothing is said unless the line lies strictly in the opponents' half; a NaN line also fails
    // this test.
    if (candidate == nullptr || !(line > 0))
        return;
    const MEdomPlayer& p = *candidate;
    // A number the model holds from a garbled sighting is said as unknown.
    number = p.num >= 0 && p.num <= SHIRTS ? p.num : MEdomPlayer::UNKNOWN_NUM;
    distance = limitedCode(p.absPos.dist(), NO_DIST);
    direction = limitedCode(_deg(p.absPos.dir()) / 3.0, NO_DIR);
    vx = limitedCode(p.velocity.x() * 10.0, NO_VEL);
    vy = limitedCode(p.velocity.y() * 10.0, NO_VEL);
    body = limitedCode(_deg(p.body) * bodyLimit / 180.0, bodyLimit, true);
}

String DomainAgent::encodeBall(int ballVx, int ballVy, int ballDist, int ballDir, int team,
                               int number, int dist, int dir, int vx, int vy, int body)
{
    ShortMessage m;
    // Bit 0 set marks the text as a ball message for ProcessShortMessage.
    m.setBit(0, true);
    m.setSigned(1, 5, ballVx);
    m.setSigned(7, 5, ballVy);
    m.setUnsigned(13, 10, ballDist);
    m.setSigned(23, 6, ballDir);
    // Here the number and distance go out as magnitudes.
    writePart(m, BALL_PLAYER, true, team, number, dist, dir, vx, vy, body);
    return m.text();
}

String DomainAgent::encodePlayer(int dist, int dir, int vx, int vy, int body, int team, int number,
                                 int dist2, int dir2, int vx2, int vy2, int body2)
{
    ShortMessage m;
    // The speaker part has no team or number fields, so the zeros passed for them are never
    // written.
    writePart(m, SPEAKER, false, 0, 0, dist, dir, vx, vy, body);
    writePart(m, SECOND, false, team, number, dist2, dir2, vx2, vy2, body2);
    return m.text();
}

double DomainAgent::_deg(const eangle& direction)
{
    // Converts a copy, so the caller's angle keeps its own units.
    const eangle copy = direction;
    copy.toDeg();
    return copy.value;
}
