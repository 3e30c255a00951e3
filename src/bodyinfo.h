#ifndef BODYINFO_H
#define BODYINFO_H

// One body report (sense_body). The parser sets every field before it hands
// the report on; the constructor gives the values of an empty report.
class BodyInfo {
public:
    BodyInfo();

    int time;
    int viewQuality;  // 1 high, 0 low
    int viewWidth;    // 0 narrow, 1 normal, 2 wide
    float stamina;
    float effort;
    float speedAmount;
    float speedDir;
    float headAngle;  // neck angle relative to the body, degrees

    int kickCount;
    int dashCount;
    int turnCount;
    int sayCount;
    int turnNeckCount;
    int catchCount;
    int moveCount;
    int changeViewCount;

    int armMovable;
    int armExpires;
    float armTargetDist;  // first number of the arm target
    float armTargetDir;   // second number of the arm target
    int armCount;

    char focusSide;  // 'n' when no player is focused
    int focusUnum;   // -1 when none
    int focusCount;

    int tackleExpires;
    int tackleCount;
};

#endif
