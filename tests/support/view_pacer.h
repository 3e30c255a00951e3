#ifndef TESTS_SUPPORT_VIEW_PACER_H
#define TESTS_SUPPORT_VIEW_PACER_H

#include <functional>
#include <string>

#include "scripted_server.h"
#include "view_pace.h"

// A scripted server's visual messages at the pace of the view the client
// asked for last, as the real server sends them: after the body report of
// cycle t the cycle's visual messages, see(t), leave at seeOffset(0),
// seeOffset(1), ...; a view asked for takes effect with the next cycle. So
// the narrow low view's three, three and two a cycle go on until the client
// asks for another view, however late a busy machine lets it find the
// pattern. Use it as the server's reaction:
//   server.setReaction(ViewPacer(see));
class ViewPacer {
public:
    explicit ViewPacer(std::function<std::string(int time)> see,
                       const ViewMode& start = ViewMode::normalHigh());

    ScriptedServer::Answers operator()(const ScriptedServer::Datagram& datagram, bool received);

private:
    std::function<std::string(int)> _see;
    ViewMode _mode;
    int _since = 0;        // the cycle in which the mode took effect
    int _lastReport = -1;  // the time of the last body report sent
};

#endif
