#ifndef CLOCKWORKAGENT_H
#define CLOCKWORKAGENT_H

#include "cmdqueue.h"
#include "newstring.h"
#include "player.h"
#include "situatedagent.h"

// A sent command read back from its text, for the world model.
class ActionCmd {
public:
    static constexpr int NONE = 0;
    static constexpr int DASH = 1;         // a: power
    static constexpr int TURN = 2;         // a: moment in degrees
    static constexpr int KICK = 3;         // a: direction, b: power
    static constexpr int CATCH = 4;        // a: direction
    static constexpr int MOVE = 5;         // a: x, b: y
    static constexpr int CHANGE_VIEW = 6;  // width and quality held in a's place

    ActionCmd();

    // Set the record from a command text. A number the text does not give
    // leaves its field as it was; so does a command of no listed kind.
    void Parse(const String& text);

    // The two codes a change of view keeps in a's place: width 0 narrow,
    // 1 normal, 2 wide, -1 other; quality 1 high, 0 low, -1 other.
    int viewWidth() const;
    int viewQuality() const;

    int kind;
    double a;
    double b;

private:
    void _setViewCode(int index, int code);
};

// The third agent layer: the command queues. The receiving thread replaces
// the main queue's content with a plan; the dispatch loop takes its front
// once per body report. Every use of a queue holds its mutex.
class ClockWorkAgent : public SituatedAgent {
public:
    explicit ClockWorkAgent(AgentParameters* params);
    ~ClockWorkAgent() override;

    // The front of the main queue; empty when there is none, and also for a
    // turn written as 0.0 and further digits, which stands for a one-cycle
    // wait and is not sent.
    String getCommand() override;
    String peekCommand() override;
    String getAsyncCmd() override;
    virtual bool insertCommand(String cmd);
    virtual void removeCommand(String& out);
    bool PendingCmds() override;

    // The queue that main puts the first move into before the threads start.
    CommandQueue& mainQueue() { return commandQueue; }

protected:
    CommandQueue commandQueue;
    CommandQueue asyncQueue;  // nothing fills it
};

#endif
