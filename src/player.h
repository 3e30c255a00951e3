#ifndef PLAYER_H
#define PLAYER_H

#include "geom2d.h"
#include "newstring.h"

// Everything the command line and the formation directory give one team
// member. main owns the record for the whole run; every agent layer keeps a
// pointer to it.
//
// Formation tables are indexed by formation position 1 to 16 (entry
// position - 1); position 16 is the goalie's. positions[n - 1] is the
// formation position of uniform number n.
class AgentParameters {
public:
    // The strings start empty and every number, flag and table at zero; main
    // sets the initial values of the command line.
    AgentParameters() {}

    String serverHost;
    int serverPort = 0;
    String teamName;
    int reconnect = 0;          // -1: register as a new player
    int behaviour = 0;          // initial reactive mode of the tropistic layer
    int formationPosition = 0;  // -1 until the position table gives one
    float startX = 0;
    float startY = 0;
    Point attackHome[16] = {};
    Rect attackZone[16] = {};
    Point defenceHome[16] = {};
    Rect defenceZone[16] = {};
    Point startPos[16] = {};
    bool debug = false;
    String formation;  // the formation directory, as given with -f
    bool goalie = false;
    bool coach = false;
    int positions[11] = {};
};

// Fill count points (x then y) or rectangles (x1 y1 x2 y2) from a file of
// white-space-separated numbers. A file that cannot be opened or read ends
// the process with status 1.
void LoadPoint(const char* path, Point* table, int count);
void LoadRect(const char* path, Rect* table, int count);

#endif
