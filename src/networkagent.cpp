/*
 * Connects an agent to the simulation server and runs its registration handshake. The constructor
 * calls initPlayer, which opens the socket, sends the init or reconnect text built by
 * _registration and waits for the reply. While waiting it holds back parameter messages that
 * arrive ahead of the reply. It then parses the reply into side, uniform number and play mode,
 * puts the held messages back on the socket and sends the role's follow-up requests. A non-coach
 * agent then reads its formation position, and any failure in this chain ends the process with
 * status 1.
 */
#include "networkagent.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "stringutils.h"

namespace {

// Written through formatText with %f, so the server receives it with fraction digits, as 9.000000.
const double PROTOCOL_VERSION = 9.0;

// The server sends its parameters and player types right after the reply to
// the registration, about twenty datagrams; a network that reorders them may
// deliver some first. More than this many before the reply are no longer a
// registration's worth.
const int MAX_EARLY_MESSAGES = 64;

// True when the text starts with one of the three prefixes; the trailing space in each prefix
// keeps a longer word that merely shares its start from matching.
bool parameterMessage(const String& text)
{
    for (const char* prefix : {"(server_param ", "(player_param ", "(player_type "}) {
        if (std::strncmp(text.c_str(), prefix, std::strlen(prefix)) == 0)
            return true;
    }
    return false;
}

// A reply token read as a uniform number; anything that is not a plain
// decimal integer in range gives 0, which no player has.
long readUnum(const String& token)
{
    const char* text = token.c_str();
    char* end = nullptr;
    // Cleared first because strtol only sets errno on overflow, so a value left over from an
    // earlier call would otherwise read as ERANGE.
    errno = 0;
    long value = std::strtol(text, &end, 10);
    // end == text means no digit was converted at all, as with an empty token.
    if (end == text || errno == ERANGE)
        return 0;
    return value;
}

}  // namespace

// side ' ' and unum 0 hold only until initPlayer writes the real values into these members through
// its reference parameters.
NetworkAgent::NetworkAgent(AgentParameters* params)
    : params(params), sock(), team(params->teamName), side(' '), unum(0), playMode()
{
    // fflush(nullptr) flushes every open output stream before exiting.
    if (initPlayer(params->serverHost, params->serverPort, side, unum, playMode) != 1) {
        std::fflush(nullptr);
        std::exit(1);
    }
    // LoadPosition indexes the table by unum, so it must come after a successful initPlayer; the
    // coach keeps unum 0 and has no position.
    if (!params->coach)
        LoadPosition();
}

NetworkAgent::~NetworkAgent()
{
    sock.closeConnection();
}

void NetworkAgent::checkReconnectNumber(int reconnect)
{
    // -1 asks for a fresh init and a positive number asks to reconnect as that player; numbers
    // above 11 pass here and are refused by parseInitMessage once the reply arrives.
    if (reconnect == 0 || reconnect < -1) {
        std::printf("Invalid uniform number: %d\n", reconnect);
        std::fflush(stdout);
        std::exit(1);
    }
}

String NetworkAgent::_registration() const
{
    int reconnect = params->reconnect;
    checkReconnectNumber(reconnect);

    String msg;
    // For team A registering as goalie this gives "(init A (version 9.000000 ) (goalie))"; for
    // reconnect 5 it gives "(reconnect A 5)".
    if (reconnect == -1) {
        msg = "(init ";
        msg += team;
        msg += formatText(" (version %f )", PROTOCOL_VERSION);
        if (params->goalie)
            msg += String(" (goalie)");
        msg += String(")");
    } else {
        msg = "(reconnect ";
        msg += team;
        msg += formatText(" %d)", reconnect);
    }
    return msg;
}

bool NetworkAgent::_send(const char* text, const char* failure)
{
    // On failure the failure text is printed followed by the message, and false lets initPlayer
    // stop at the first send that fails.
    if (sock.sendMessage(text) == -1) {
        std::printf("%s%s\n", failure, text);
        return false;
    }
    return true;
}

int NetworkAgent::initPlayer(String host, int port, char& side, int& unum, String& playMode)
{
    if (sock.initConnection(host, port) != 1) {
        std::printf("Error connecting to server\n");
        return -1;
    }

    String msg = _registration();
    std::fprintf(stderr, "connect message : \n%s\n", msg.c_str());
    if (!_send(msg.c_str(), "error sending init string "))
        return -1;

    std::printf("Waiting on for initialisation message");
    std::fflush(stdout);
    String reply;
    std::vector<String> early;
    for (;;) {
        int received;
        // A result of zero or below means nothing was read, and each such wait prints a dot, until
        // the socket answers SILENT.
        while ((received = sock.receiveMessage(&reply)) <= 0) {
            if (received == Socket::SILENT) {
                std::printf("\n");
                std::fflush(stdout);
                sock.reportLostServer();
                return -1;
            }
            std::printf(".");
            std::fflush(stdout);
        }
        // The first message that is not a parameter message is taken as the reply. Once
        // MAX_EARLY_MESSAGES are held, the next message is taken as the reply whatever it is, and
        // parseInitMessage judges it.
        if (!parameterMessage(reply) || early.size() >= MAX_EARLY_MESSAGES)
            break;
        early.push_back(reply);
    }
    std::printf("\n");
    std::fprintf(stderr, "initMessage = %s\n", reply.c_str());

    if (parseInitMessage(reply, side, unum, playMode) != 1) {
        std::printf("Error parsing init message: %s\n", reply.c_str());
        return -1;
    }
    // Read first once the agent runs, as if they had followed the reply.
    for (const String& message : early)
        sock.putBack(message);

    // A coach turns on its visual feed; a player sets the coach-language version and turns off
    // hearing of the opponents.
    if (params->coach) {
        if (!_send("(eye on)", "error sending eye_on string "))
            return -1;
    } else {
        if (!_send("(clang (ver 8 8))", "error sending clang ver string "))
            return -1;
        if (!_send("(ear (off opp))", "error sending ear off opp string "))
            return -1;
    }
    return 1;
}

int NetworkAgent::parseInitMessage(const String& reply, char& side, int& unum, String& playMode)
{
    // With the outer brackets dropped, a reply such as "(init l 3 before_kick_off)" reads as four
    // tokens, and a coach's "(init l ok)" as three.
    String s = copyStringSection(reply, 1, reply.length() - 2);
    int tokens = noTokens(s);
    String first = nthToken(s, 1);

    if ((tokens == 4 || (params->coach && tokens == 3)) && first == String("init")) {
        // Only the first character of the side token is kept.
        side = nthToken(s, 2)[0];
        if (side != 'l' && side != 'r') {
            std::fprintf(stderr, "Error unknown side: %c\n", side);
            return -1;
        }
        if (params->coach) {
            if (nthToken(s, 3) == String("ok"))
                return 1;
            std::fprintf(stderr, "Error. Okay missing from init message %s\n", s.c_str());
            return -1;
        }
        // readUnum's 0 for a token that is not a number falls below MIN_UNUM and is refused here,
        // as 12 is.
        long number = readUnum(nthToken(s, 3));
        if (number < MIN_UNUM || number > MAX_UNUM) {
            std::fprintf(stderr, "Error invalid player number: %ld\n", number);
            return -1;
        }
        unum = static_cast<int>(number);
        playMode = nthToken(s, 4);
        return 1;
    }

    // A reconnect reply without its side letter is not understood.
    if (first == String("reconnect") && tokens >= 2) {
        side = nthToken(s, 2)[0];
        playMode = nthToken(s, 3);
        // The reconnect number indexes the position table like a reply's.
        int number = params->reconnect;
        if (number < MIN_UNUM || number > MAX_UNUM) {
            std::fprintf(stderr, "Error invalid player number: %d\n", number);
            return -1;
        }
        unum = number;
        return 1;
    }

    if (first == String("error")) {
        std::printf("Unable to connect to server.  Error is: %s\n", nthToken(s, 2).c_str());
        return -1;
    }

    std::printf("Unrecognized or empty init string: '%s'\n", s.c_str());
    return -1;
}

void NetworkAgent::LoadPosition()
{
    // formation names a directory; the table is read from players.dat inside it.
    String path = params->formation;
    path += String("/players.dat");

    FILE* file = std::fopen(path.c_str(), "r");
    if (file == nullptr) {
        std::fprintf(stderr, "FATAL: Could not read : %s\n", path.c_str());
        std::exit(1);
    }
    int* p = params->positions;
    // Eleven integers, one for each uniform number in order; read is the count converted, so a
    // short file or a bad token leaves it below 11.
    int read = std::fscanf(file, "%d %d %d %d %d %d %d %d %d %d %d", &p[0], &p[1], &p[2], &p[3],
                           &p[4], &p[5], &p[6], &p[7], &p[8], &p[9], &p[10]);
    std::fclose(file);

    bool valid = read == 11;
    for (int i = 0; valid && i < 11; i++)
        valid = p[i] >= MIN_POSITION && p[i] <= MAX_POSITION;
    if (!valid) {
        std::fputs("FATAL: Invalid players.dat file.", stderr);
        std::exit(1);
    }

    // unum is within 1..11 here, so entry unum - 1 is this player's: player 1 takes p[0] and
    // player 11 takes p[10].
    std::printf("Player %d has position: %d\n", unum, p[unum - 1]);
    params->formationPosition = p[unum - 1];
}
