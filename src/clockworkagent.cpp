/*
 * Reads sent command texts back into action records and holds the agent's command queues.
 * ActionCmd::Parse chooses the kind from letters at fixed positions, reads the numbers with
 * sscanf, and packs a view change's two int codes into a's bytes. ClockWorkAgent wraps each queue
 * operation in that queue's mutex.
 */
#include "clockworkagent.h"

#include <cstdio>
#include <cstring>

namespace {

// Two ints are copied into a's bytes, so the memcpy calls below must stay within one double.
static_assert(2 * sizeof(int) <= sizeof(double), "the view codes fit in a double");

// Character i of the text, or NUL past its end.
char charAt(const String& text, int i)
{
    return i < text.length() ? text.c_str()[i] : '\0';
}

}  // namespace

ActionCmd::ActionCmd() : kind(NONE), a(0), b(0) {}

// The view codes live in a's bytes: width first, then quality.
void ActionCmd::_setViewCode(int index, int code)
{
    int codes[2];
    std::memcpy(codes, &a, sizeof codes);
    codes[index] = code;
    std::memcpy(&a, codes, sizeof codes);
}

int ActionCmd::viewWidth() const
{
    int codes[2];
    std::memcpy(codes, &a, sizeof codes);
    return codes[0];
}

int ActionCmd::viewQuality() const
{
    int codes[2];
    std::memcpy(codes, &a, sizeof codes);
    return codes[1];
}

void ActionCmd::Parse(const String& text)
{
    const char* s = text.c_str();
    // Index 1 is the letter after the opening parenthesis; charAt answers NUL past the end, so a
    // short text falls to NONE.
    char c1 = charAt(text, 1);
    if (c1 == 'd') {
        std::sscanf(s, "(dash %lf)", &a);
        kind = DASH;
    } else if (c1 == 'k') {
        // The first number goes to b and the second to a, so "(kick 100 30)" gives b 100 and a 30.
        std::sscanf(s, "(kick %lf %lf)", &b, &a);
        kind = KICK;
    } else if (c1 == 'm') {
        std::sscanf(s, "(move %lf %lf)", &a, &b);
        kind = MOVE;
    } else if (c1 == 't' && charAt(text, 5) == ' ') {
        std::sscanf(s, "(turn %lf)", &a);
        kind = TURN;
    } else if (c1 == 'c' && charAt(text, 2) == 'a') {
        std::sscanf(s, "(catch %lf)", &a);
        kind = CATCH;
    } else if (c1 == 'c' && charAt(text, 2) == 'h') {
        kind = CHANGE_VIEW;
        int qualityAt;
        // Index 14 is the width's second letter: 'a' for narrow, 'o' for normal, 'i' for wide; the
        // quality starts after the width and one space.
        switch (charAt(text, 14)) {
            case 'a':
                _setViewCode(0, 0);
                qualityAt = 20;
                break;
            case 'o':
                _setViewCode(0, 1);
                qualityAt = 20;
                break;
            case 'i':
                _setViewCode(0, 2);
                qualityAt = 18;
                break;
            default:
                _setViewCode(0, -1);
                // An unknown width leaves the quality code as it was.
                return;
        }
        char q = charAt(text, qualityAt);
        _setViewCode(1, q == 'h' ? 1 : q == 'l' ? 0 : -1);
    } else {
        kind = NONE;
    }
}

ClockWorkAgent::ClockWorkAgent(AgentParameters* params)
    : SituatedAgent(params), commandQueue(&newCycle), asyncQueue(&newCycle)
{
}

ClockWorkAgent::~ClockWorkAgent() {}

String ClockWorkAgent::getCommand()
{
    String cmd;
    {
        ScopedLock lock(commandQueue.mutex);
        commandQueue.removeFromFront(cmd);
    }
    // The zero turn is dropped only after removal, so the wait still uses up one queue entry.
    if (charAt(cmd, 1) == 't' && std::strstr(cmd.c_str(), "(turn 0.0") != nullptr)
        cmd = "";
    return cmd;
}

String ClockWorkAgent::peekCommand()
{
    String cmd;
    ScopedLock lock(commandQueue.mutex);
    commandQueue.lookAtFront(cmd);
    return cmd;
}

String ClockWorkAgent::getAsyncCmd()
{
    String cmd;
    ScopedLock lock(asyncQueue.mutex);
    asyncQueue.removeFromFront(cmd);
    return cmd;
}

bool ClockWorkAgent::insertCommand(String cmd)
{
    ScopedLock lock(commandQueue.mutex);
    return commandQueue.insertAtBack(cmd);
}

void ClockWorkAgent::removeCommand(String& out)
{
    ScopedLock lock(commandQueue.mutex);
    commandQueue.removeFromFront(out);
}

// size() takes the queue mutex itself.
bool ClockWorkAgent::PendingCmds()
{
    return commandQueue.size() > 0;
}
