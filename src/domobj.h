#ifndef DOMOBJ_H
#define DOMOBJ_H

#include <array>
#include <cstddef>
#include <cstdio>
#include <iosfwd>

#include "adv2dgeom.h"

// The objects of the world model: what the agent believes about each thing
// on the field, kept across cycles. Positions are field-frame (metres, own
// goal at x = -52.5, top side at negative y); a relative position is measured
// from the reference direction handed to the operation that wrote it (the
// model's own body direction). Every component of 10000 or more is unknown.
//
// The model holds these objects by value and copies them freely; they own
// nothing.

// Age, relative and field position of one model object.
class EdomObj {
public:
    // Every component unknown.
    static const evector UNKNOWN_POS;

    EdomObj();
    virtual ~EdomObj();

    // The field position is known.
    virtual bool isValid() const;
    // One cycle: the relative position again, age + 1, and for moving
    // objects the movement of the cycle.
    virtual EdomObj& update(const evector& pos, const eangle& ref) = 0;
    // relPos := (absPos - pos) turned by -ref.
    virtual EdomObj& determineRelPos(const evector& pos, const eangle& ref);
    virtual void dump(std::ostream& os) const = 0;
    virtual void dump(FILE* f) const = 0;
    // Same class and equal fields; two unknown vectors count as equal.
    virtual bool equals(const EdomObj& other) const = 0;

    int age;
    evector relPos;
    evector absPos;

protected:
    EdomObj(const EdomObj&) = default;
    EdomObj& operator=(const EdomObj&) = default;

    // The view-cone test of an object not confirmed this cycle: one that lies
    // strictly inside the cone (centre +- width / 2, narrowed by a degree on
    // each side) should have been seen and was not, so its positions become
    // unknown. A cone across the half-turn seam holds nothing.
    void viewConeRevise(const eangle& centre, const eangle& width);
    // relPos from a sighting: each value that was reported replaces its
    // component, an unreported one keeps the previous component.
    void sightRelPos(double dist, double dir);
    // Both positions equal (unknown ones match) and the same age.
    bool samePlace(const EdomObj& other) const;
    // "( dist, dir )" of a vector, its polar form derived.
    static void dumpPolar(std::ostream& os, const evector& v);
};

// A fixed landmark. Landmark coordinates are kept for an agent on the left;
// on the right every landmark is mirrored through the centre spot.
class StatEdomObj : public EdomObj {
public:
    enum side_type { LEFT = 0, RIGHT = 1, UNKNOWN_SIDE = 2, SIDE_COUNT = 3 };

    // The side the agent plays on; every landmark position depends on it.
    static side_type side;

    ~StatEdomObj() override;

protected:
    StatEdomObj() = default;
    StatEdomObj(const StatEdomObj&) = default;
    StatEdomObj& operator=(const StatEdomObj&) = default;
};

// A field line (the model never builds one; the class is kept whole).
class SEdomLine : public StatEdomObj {
public:
    enum s_edom_line_name { TOP = 0, BOTTOM, LEFT_LINE, RIGHT_LINE, UNKNOWN_LINE, LINE_COUNT };

    static const char names[LINE_COUNT + 1][11];
    // The perpendicular from the centre spot to each line, then unknown.
    static const std::array<evector, LINE_COUNT> positions;

    SEdomLine();

    SEdomLine& update(const evector& pos, const eangle& ref, const eangle& head);
    // With a head angle of 0.
    SEdomLine& update(const evector& pos, const eangle& ref) override;
    SEdomLine& recalcRelPos(const evector& pos, const eangle& ref, const eangle& head);
    using EdomObj::determineRelPos;
    // Distance and direction to the line along the facing direction.
    SEdomLine& determineRelPos(const evector& pos, const eangle& ref, const eangle& head);
    SEdomLine& revise(double dist, double dir, s_edom_line_name name);
    SEdomLine& revise(const evector& pos, const eangle& ref, const eangle& head, double dist,
                      double dir, s_edom_line_name name, side_type side);
    evector determinePos();
    s_edom_line_name determineName();

    void dump(std::ostream& os) const override;
    void dump(FILE* f) const override;
    char* dump(char* buf, std::size_t size) const;
    bool equals(const EdomObj& other) const override;

    s_edom_line_name name;
};

// A flag or goal of the field.
class SEdomFlag : public StatEdomObj {
public:
    // clang-format off
    enum s_edom_flag_name {
        C = 0,
        GLT, GL, GLB, GRT, GR, GRB,
        PLT, PLC, PLB, PRT, PRC, PRB,
        L0, R0, T0, B0,
        LT, LB, CT, CB, RT, RB,
        LT10, LT20, LT30, LB10, LB20, LB30,
        RT10, RT20, RT30, RB10, RB20, RB30,
        TL10, TL20, TL30, TL40, TL50,
        BL10, BL20, BL30, BL40, BL50,
        TR10, TR20, TR30, TR40, TR50,
        BR10, BR20, BR30, BR40, BR50,
        UNKNOWN_FLAG, FLAG_COUNT
    };
    // clang-format on

    static const char names[FLAG_COUNT + 1][11];
    // Left-side field positions (cartesian only), then unknown.
    static const std::array<evector, FLAG_COUNT> positions;

    SEdomFlag();

    // relPos again, age + 1.
    SEdomFlag& update(const evector& pos, const eangle& ref) override;
    // relPos again, age unchanged.
    SEdomFlag& recalcRelPos(const evector& pos, const eangle& ref);
    // A sighting of the named flag.
    SEdomFlag& revise(double dist, double dir, s_edom_flag_name name);
    // The view-cone test (centre: the head relative to the body).
    SEdomFlag& revise(const eangle& centre, const eangle& width);
    // A sighting with the own pose and side; an unnamed flag is named from
    // its position. Writes the flag to standard output.
    SEdomFlag& revise(const evector& pos, const eangle& ref, double dist, double dir,
                      s_edom_flag_name name, side_type side);
    // absPos from the table and the side; answers a copy.
    evector determinePos();
    // Names the flag from its absPos and snaps absPos to the table.
    s_edom_flag_name determineName();

    // The name of the flag the server calls by these letters (kind ' ', 'g'
    // or 'p'; a space where the name has no letter; -1 for no number).
    static s_edom_flag_name getName(char kind, char first, char second, int number);
    // The name of the flag seen at (dist, dir) from the pose (pos, ref).
    static s_edom_flag_name getName(const evector& pos, const eangle& ref, double dist, double dir);
    // The first flag within 1 m of the field point p.
    static s_edom_flag_name determineName(const evector& p);
    // The server's letters of this flag's name (defaults for an unknown one).
    void oldName(char& kind, char& first, char& second, int& number) const;

    void dump(std::ostream& os) const override;
    void dump(FILE* f) const override;
    char* dump(char* buf, std::size_t size) const;
    bool equals(const EdomObj& other) const override;

    s_edom_flag_name name;
};

// A moving object: a velocity (field frame, metres per cycle) beside the
// positions.
class MobEdomObj : public EdomObj {
public:
    ~MobEdomObj() override;

    virtual bool collided() const;

    // The velocity, in the observer's relative frame, that a sighting's
    // distance, direction and their changes describe; unknown when any is.
    static evector vel(double dist, double dir, double distChg, double dirChg);
    // The inverse of vel: the distance and direction changes a sighting of
    // this object would report, given the observer's velocity ownVel
    // (relative to ref) and the reference direction ref. Answers the relative
    // velocity. A change that cannot be known (unknown inputs, or no
    // direction change at distance 0) is written as 10000.
    evector distDirChg(const evector& ownVel, const eangle& ref, double& distChg,
                       double& dirChg) const;

    evector velocity;
    // The last sighting's relative position in field orientation.
    evector lastRelPos;
    bool collidedFlag;

protected:
    MobEdomObj();
    MobEdomObj(const MobEdomObj&) = default;
    MobEdomObj& operator=(const MobEdomObj&) = default;

    // A sighting: relPos, absPos and the velocity estimate, then age 0 and
    // lastRelPos. decay and limit are the kind's velocity factor and the
    // plausible speed of an estimate from two sightings; measuredLimit that of
    // a measured velocity.
    void sight(const evector& pos, const eangle& ref, const evector& ownVel, double dist,
               double dir, double distChg, double dirChg, double decay, double measuredLimit,
               double limit);
    // Fills each unknown position and velocity from other, or (takeOther)
    // replaces each by other's known one.
    void mergeKinematics(const MobEdomObj& other, bool takeOther);
    bool sameKinematics(const MobEdomObj& other) const;
};

class MEdomBall : public MobEdomObj {
public:
    static constexpr double DECAY = static_cast<double>(0.94f);
    static constexpr double BALL_VEL_MAX = static_cast<double>(2.7f);
    static const evector UNKNOWN_BALL_VEL;

    MEdomBall();

    // One cycle of dead reckoning (capped speed, then decay), relPos, age + 1.
    MEdomBall& update(const evector& pos, const eangle& ref) override;
    // A sighting in the current visual message.
    MEdomBall& revise(const evector& pos, const eangle& ref, const evector& ownVel, double dist,
                      double dir, double distChg, double dirChg);
    // A heard report (ownVel is not read).
    MEdomBall& revise(const evector& pos, const eangle& ref, const evector& ownVel,
                      const evector& abs, const evector& vel, int age);
    // The view-cone test.
    MEdomBall& revise(const eangle& neck, const eangle& width);
    MEdomBall& recalcRelPos(const evector& pos, const eangle& ref);
    // A confirmed kick of the given power towards the field direction dir.
    MEdomBall& kick(double power, const eangle& dir);
    MEdomBall& catchBall(const eangle& catchDir, const evector& pos, const eangle& ref);
    MEdomBall& merge(const MEdomBall& other);
    MEdomBall& determineRelPos(const evector& pos, const eangle& ref) override;

    void dump(std::ostream& os) const override;
    void dump(FILE* f) const override;
    char* dump(char* buf, std::size_t size) const;
    bool equals(const EdomObj& other) const override;
};

class MEdomPlayer : public MobEdomObj {
public:
    enum m_edom_player_team { OWN = 0, ENEMY = 1, UNKNOWN_TEAM = 2 };

    static constexpr double DECAY = 0.4;
    static constexpr int UNKNOWN_NUM = 0;
    static const char* const team_names[3];
    static const evector UNKNOWN_PLAYER_VEL;

    MEdomPlayer();

    MEdomPlayer& setNum(int n);
    // One cycle of dead reckoning, relPos (with the collision rule), age + 1.
    MEdomPlayer& update(const evector& pos, const eangle& ref) override;
    // A sighting; bodyDir and headDir are relative to ref.
    MEdomPlayer& revise(const evector& pos, const eangle& ref, const evector& ownVel, double dist,
                        double dir, double distChg, double dirChg, double bodyDir, double headDir,
                        m_edom_player_team team, int num);
    // A report; body is a field direction.
    MEdomPlayer& revise(const evector& pos, const eangle& ref, const evector& abs,
                        const evector& vel, const eangle& body, m_edom_player_team team, int num,
                        int age);
    // The view-cone test.
    MEdomPlayer& revise(const eangle& neck, const eangle& width);
    MEdomPlayer& recalcRelPos(const evector& pos, const eangle& ref);
    MEdomPlayer& merge(const MEdomPlayer& other);
    // relPos, then a player nearer than 0.6 m is pushed out to 0.6 m and
    // bounces back at a tenth of its speed.
    MEdomPlayer& determineRelPos(const evector& pos, const eangle& ref) override;

    void dump(std::ostream& os) const override;
    void dump(FILE* f) const override;
    char* dump(char* buf, std::size_t size) const;
    bool equals(const EdomObj& other) const override;

    eangle body;  // field direction
    eangle head;  // field direction
    m_edom_player_team team;
    int num;
};

#endif
