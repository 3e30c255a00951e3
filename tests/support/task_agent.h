#ifndef TESTS_SUPPORT_TASK_AGENT_H
#define TESTS_SUPPORT_TASK_AGENT_H

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "cmdqueue.h"
#include "server_link.h"
#include "taskorientedagent.h"
#include "wm_fixture.h"

// The task layer over a hand-built working memory, without its threads: the
// test plays the receiving thread.
//
// Every action is a stand-in that records its call and, when the test lets
// it apply (`applies`), replaces the main queue with "(fake N)" tagged N and
// answers N, as a real action answers its ActionId after queueing its plan.
// The update and subsumption rules only record their turn, so the memory
// keeps what the test put into it; `_decision` records its turn and runs.
class TaskAgent : public TaskOrientedAgent {
public:
    using TaskOrientedAgent::_actionRules;
    using TaskOrientedAgent::_currentTask;
    using TaskOrientedAgent::_previousTask;
    using TaskOrientedAgent::actionTable;
    using TaskOrientedAgent::pendingNeckCmd;
    using TaskOrientedAgent::perceived;
    using TaskOrientedAgent::poolInUse;
    using TaskOrientedAgent::reactiveMode;
    using TaskOrientedAgent::TaskOrientedAgent;
    using TaskOrientedAgent::taskTable;
    using TaskOrientedAgent::viewSynchronised;
    using TaskOrientedAgent::wm;

    void _updateRules() override { steps.push_back("update"); }
    int _subsumptionRules() override
    {
        steps.push_back("subsumption");
        return 0;
    }
    int _decision() override
    {
        steps.push_back("decision");
        return TaskOrientedAgent::_decision();
    }

    template <int N>
    int fakeAction()
    {
        actions.push_back(N);
        if (applies.count(N) == 0)
            return -1;
        ScopedLock lock(commandQueue.mutex);
        commandQueue.removeAll();
        commandQueue.insertAtBack(String(("(fake " + std::to_string(N) + ")").c_str()),
                                  static_cast<unsigned>(N));
        return N;
    }

    void installFakes() { _installFakes(std::make_integer_sequence<int, ACTION_COUNT>()); }

    // What the main queue holds, front first, left in place.
    std::vector<std::string> queued()
    {
        ScopedLock lock(commandQueue.mutex);
        std::vector<std::string> out;
        std::vector<String> texts;
        while (commandQueue.count() > 0) {
            String text;
            commandQueue.removeFromFront(text);
            out.push_back(text.c_str());
            texts.push_back(text);
        }
        for (const String& text : texts)
            commandQueue.insertAtBack(text);
        return out;
    }
    void emptyQueue()
    {
        ScopedLock lock(commandQueue.mutex);
        commandQueue.removeAll();
    }
    void sendRaw(const char* text) { sock.sendMessage(text); }

    std::vector<std::string> steps;
    std::vector<int> actions;
    std::map<int, bool> applies;

private:
    template <int... N>
    void _installFakes(std::integer_sequence<int, N...>)
    {
        ((actionTable[N] = N == NO_ACTION || N == SPRINT_END_TAG
                               ? nullptr
                               : static_cast<Action>(&TaskAgent::fakeAction<N>)),
         ...);
    }
};

// A task agent of team Alpha on side `side` at formation position `role` (16
// the goalie, else 2), reading the working memory `fx.wm` instead of its own.
struct TaskRig {
    explicit TaskRig(int role = 2, char side = 'l')
        : link(replyFor(role, side).c_str()), fx(role, side), agent(&link.params)
    {
        own = agent.wm;
        agent.wm = &fx.wm;
        agent.installFakes();
        fx.wm.playing = true;
        fx.wm.playState = PLAY_ON_STATE;
    }
    ~TaskRig() { agent.wm = own; }

    TaskRig(const TaskRig&) = delete;
    TaskRig& operator=(const TaskRig&) = delete;

    // Lets actions apply.
    void let(std::initializer_list<int> ids)
    {
        for (int id : ids)
            agent.applies[id] = true;
    }

    static constexpr int PLAY_ON_STATE = 17;

    static std::string replyFor(int role, char side)
    {
        // Uniform 1 plays formation position 16 in ServerLink's table.
        return std::string("(init ") + side + (role == 16 ? " 1" : " 2") + " before_kick_off)";
    }

    ServerLink link;
    WmFixture fx;
    TaskAgent agent;
    WorkingMemory* own;
};

#endif
