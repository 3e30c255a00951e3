#include "player.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include "domainagent.h"
#include "networkagent.h"
#include "socket.h"
#include "stringutils.h"
#include "tvkconfig.h"

namespace {

// The formation and position-table paths are built in buffers of this size.
const std::size_t PATH_BUFFER_SIZE = 272;

// Every file read from the formation directory; the position table is read
// later by the network layer with the same buffer size.
const char* const FORMATION_FILES[] = {"/start_pos.dat",    "/attack_home.dat",  "/attack_zone.dat",
                                       "/defense_home.dat", "/defense_zone.dat", "/players.dat"};

void printUsage()
{
    std::cout << "\n\n"
              << "Options:\n"
              << "-s <server>\n"
              << "-p <port number>\n"
              << "-n <team name>\n"
              << "-r <reconnect number>\n"
              << "-b <behaviour id>\n"
              << "-x <x starting position> (float)\n"
              << "-y <y starting position> (float)\n"
              << "-f <formation directory>\n"
              << "-h help (this)\n"
              << "\n";
}

// What each numeric option must be. A bad value ends the run: a player that
// silently took "-p 70000" as some other port would wait for a server that
// is not there.
struct NumericOption {
    char letter;
    bool integer;
    double min;
    double max;
    const char* expected;
};

const NumericOption NUMERIC_OPTIONS[] = {
    {'p', true, 1, 65535, "a port number from 1 to 65535"},
    {'r', true, 1, 11, "a uniform number from 1 to 11"},
    {'b', true, INT_MIN, INT_MAX, "a whole number"},
    {'x', false, -FLT_MAX, FLT_MAX, "a finite number"},
    {'y', false, -FLT_MAX, FLT_MAX, "a finite number"},
};

// The whole text is a decimal number: an optional sign and digits, and for a
// real number also a point and an exponent. Blanks, hexadecimal and textual
// numbers (inf, nan) are not.
bool isDecimal(const char* text, bool integer)
{
    const char* p = text;
    if (*p == '+' || *p == '-')
        p++;
    if (!std::isdigit(static_cast<unsigned char>(*p)) && !(*p == '.' && !integer))
        return false;
    for (; *p != '\0'; p++) {
        if (std::isdigit(static_cast<unsigned char>(*p)))
            continue;
        if (!integer && std::strchr(".eE+-", *p) != nullptr)
            continue;
        return false;
    }
    return true;
}

// The option's argument as a number within its bounds; ends the process
// with status 1 after a one-line message when it is not.
double numericArgument(char letter, const char* text)
{
    const NumericOption* option = nullptr;
    for (const NumericOption& o : NUMERIC_OPTIONS) {
        if (o.letter == letter) {
            option = &o;
            break;
        }
    }

    bool valid = option != nullptr && isDecimal(text, option->integer);
    double value = 0;
    if (valid) {
        char* end = nullptr;
        errno = 0;
        value = option->integer ? static_cast<double>(std::strtol(text, &end, 10))
                                : std::strtod(text, &end);
        // A real number too small to tell from zero is zero; one too large
        // is out of bounds anyway.
        const bool overflow = option->integer && errno == ERANGE;
        valid = *end == '\0' && !overflow && value >= option->min && value <= option->max;
    }
    if (!valid) {
        std::cerr << "Fatal: Invalid value \"" << text << "\" for -" << letter << ": expected "
                  << (option != nullptr ? option->expected : "a number") << "." << std::endl;
        std::exit(1);
    }
    return value;
}

// The longest directory text whose every formation path still fits.
std::size_t longestFormationDirectory()
{
    std::size_t longestName = 0;
    for (const char* name : FORMATION_FILES)
        if (std::strlen(name) > longestName)
            longestName = std::strlen(name);
    return PATH_BUFFER_SIZE - 1 - longestName;
}

void loadFormation(AgentParameters& params)
{
    const char* dir = params.formation.c_str();
    char path[PATH_BUFFER_SIZE];

    std::snprintf(path, sizeof path, "%s/start_pos.dat", dir);
    LoadPoint(path, params.startPos, 16);
    std::snprintf(path, sizeof path, "%s/attack_home.dat", dir);
    LoadPoint(path, params.attackHome, 16);
    std::snprintf(path, sizeof path, "%s/attack_zone.dat", dir);
    LoadRect(path, params.attackZone, 16);
    std::snprintf(path, sizeof path, "%s/defense_home.dat", dir);
    LoadPoint(path, params.defenceHome, 16);
    std::snprintf(path, sizeof path, "%s/defense_zone.dat", dir);
    LoadRect(path, params.defenceZone, 16);
}

}  // namespace

namespace {

// Reads count items of a formation table; formatError names the file kind's
// own complaint.
template <typename Item>
void loadTable(const char* path, Item* table, int count, const char* formatError)
{
    std::ifstream in(path);
    if (!in) {
        std::cerr << "Error opening: " << path << std::endl;
        std::exit(1);
    }
    for (int i = 0; i < count; ++i) {
        if (!(in >> table[i])) {
            std::cerr << formatError << path << std::endl;
            std::exit(1);
        }
    }
}

}  // namespace

void LoadPoint(const char* path, Point* table, int count)
{
    loadTable(path, table, count, "Format error in file: ");
}

void LoadRect(const char* path, Rect* table, int count)
{
    loadTable(path, table, count, "Format error in file; ");
}

int main(int argc, char** argv)
{
    AgentParameters params;
    params.serverHost = "localhost";
    params.serverPort = 6000;
    params.teamName = "Tarvenik2003";
    params.reconnect = -1;
    params.behaviour = 3;
    params.formationPosition = -1;
    params.startX = 0;
    params.startY = 0;
    params.debug = false;
    params.goalie = false;
    params.coach = false;

    bool formationGiven = false;
    std::string formation;

    int option;
    while ((option = getopt(argc, argv, "s:p:n:r:b:t:x:y:f:w:dhgc")) != -1) {
        switch (option) {
            case 's':
                params.serverHost = optarg;
                break;
            case 'p':
                params.serverPort = static_cast<int>(numericArgument('p', optarg));
                break;
            case 'n':
                params.teamName = optarg;
                break;
            case 'r':
                params.reconnect = static_cast<int>(numericArgument('r', optarg));
                break;
            case 'b':
                params.behaviour = static_cast<int>(numericArgument('b', optarg));
                break;
            case 'x':
                params.startX = static_cast<float>(numericArgument('x', optarg));
                break;
            case 'y':
                params.startY = static_cast<float>(numericArgument('y', optarg));
                break;
            case 'f':
                formation = optarg;
                formationGiven = true;
                break;
            case 'd':
                params.debug = true;
                break;
            case 'g':
                params.goalie = true;
                break;
            case 'c':
                // The coach's default port; a later -p still wins.
                params.coach = true;
                params.serverPort = 6002;
                break;
            case 't':
            case 'w':
                break;
            case 'h':
                printUsage();
                return 0;
            default:
                return 1;
        }
    }

    if (params.serverHost.length() >= Socket::HOST_BUFFER_SIZE) {
        std::cerr << "Fatal: Server host name too long (at most " << Socket::HOST_BUFFER_SIZE - 1
                  << " characters)." << std::endl;
        return 1;
    }
    NetworkAgent::checkReconnectNumber(params.reconnect);

    if (!params.coach) {
        if (!formationGiven) {
            std::cerr << std::endl << "Fatal: No formation specified." << std::endl;
            return 1;
        }
        params.formation = formation.c_str();

        if (formation.size() > longestFormationDirectory()) {
            std::cerr << "Fatal: Formation directory name too long (at most "
                      << longestFormationDirectory() << " characters)." << std::endl;
            return 1;
        }
        loadFormation(params);

        if (formation != "433") {
            std::cerr << "Check FORMATION or else! " << std::endl << std::endl;
            return 1;
        }
        std::cout << "FORMATION " << formation << std::endl;

        LoadConfig(TarveniCFGMap, 65, "cm_tvk.conf");
    }

    // Connects, registers and, for a player, reads its formation position;
    // any failure there ends the process.
    DomainAgent agent(&params);

    // The receiving thread is not running yet, so the queue needs no lock.
    if (params.formationPosition >= 1 && params.formationPosition <= 16) {
        const Point& start = params.startPos[params.formationPosition - 1];
        agent.mainQueue().insertAtBack(formatCommand("(move %.2f %.2f)", start.x, start.y));
    }

    agent.startLoops();
    agent.waitForLoops();
    return 0;
}
