/*
 * Reacts to a scripted server's traffic: a received change_view command sets the mode from the
 * next cycle, and each sense_body the server sends yields that cycle's visual messages, counted
 * from the cycle the mode took effect.
 */
#include "view_pacer.h"

#include <cstdlib>
#include <utility>

ViewPacer::ViewPacer(std::function<std::string(int)> see, const ViewMode& start)
    : _see(std::move(see)), _mode(start)
{
}

ScriptedServer::Answers ViewPacer::operator()(const ScriptedServer::Datagram& datagram,
                                              bool received)
{
    ScriptedServer::Answers answers;
    if (received) {
        ViewMode asked;
        if (viewRequested(datagram.text, &asked)) {
            _mode = asked;
            // A change heard after the report of cycle t counts from t + 1.
            _since = _lastReport + 1;
        }
        return answers;
    }
    static const std::string head = "(sense_body ";
    if (datagram.text.compare(0, head.size(), head) != 0)
        return answers;
    _lastReport = std::atoi(datagram.text.c_str() + head.size());
    const std::string see = _see(_lastReport);
    for (int i = 0; i < seesInCycle(_mode, _lastReport - _since); ++i)
        answers.emplace_back(seeOffset(i), see);
    return answers;
}
