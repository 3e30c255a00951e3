// Time per message of the parser on the recorded traffic: every visual
// message, body report and global view of the traces, each parsed the way
// the receiving thread does it (dispatch on the first word, objects into a
// store of perceived objects that the next visual message purges).

#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bodyinfo.h"
#include "envpool.h"
#include "newstring.h"
#include "parser.h"
#include "tokenizer.h"

namespace {

// Parser subclass whose callbacks keep only what the benchmark needs. Perceived objects go into
// the public pool, and the latest body report is owned through _body. Audio and player-type
// reports are accepted and ignored.
class BenchParser : public Parser {
public:
    ~BenchParser() override { delete _body; }

    void SetTimeStamp(int time) override { pool.timeStamp = time; }
    // Each recognised kind is handed to the pool under its own type. Any other kind goes to
    // deleteNamedObject instead of the pool.
    void ProcessNamedObject(NamedObject& named) override
    {
        switch (named.kind) {
        case NamedObject::FLAG: pool.addFlag(static_cast<Flag*>(named.obj)); break;
        case NamedObject::PLAYER: pool.addPlayer(static_cast<Player*>(named.obj)); break;
        case NamedObject::LINE: pool.addLine(static_cast<Line*>(named.obj)); break;
        case NamedObject::GOAL: pool.addGoal(static_cast<Goal*>(named.obj)); break;
        case NamedObject::BALL: pool.addBall(static_cast<Ball*>(named.obj)); break;
        default: deleteNamedObject(named); break;
        }
    }
    void ProcessAudio(String, int, int, float, long) override {}
    // Takes ownership of each body report: the previous one is deleted before the new pointer is
    // kept, and the destructor deletes the last one.
    void ProcessBody(BodyInfo* body) override
    {
        delete _body;
        _body = body;
    }
    void ProcessPlayerType(int, float, float, float, float, float, float, float, float, float,
                           float, float) override
    {
    }
    void ProcessChangePlayerType(int, int) override {}
    void PurgeObjectCache() override { pool.purge(); }
    // Zero until the first body report arrives, then the head angle of the latest report.
    float neckAngle() override { return _body != nullptr ? _body->headAngle : 0.0f; }
    String teamName() override { return String("Alpha"); }

    // Follows the receiver's dispatch. The message must open with "(" followed by a word, and
    // anything else answers 0. The word's length is measured up to the first space or parenthesis,
    // so "see" cannot match the start of "see_global".
    int Parse(String msg) override
    {
        Tokenizer tok;
        tok.Input(msg);
        if (tok.Type() != Tokenizer::LPAREN)
            return 0;
        tok.Advance();
        tok.Next();
        if (tok.Type() != Tokenizer::WORD)
            return 0;
        const char* word = tok.Rest();
        // Example: "(see_global 0 ...)" gives 10 and only the see_global branch matches, while
        // "(see 0 ...)" gives 3.
        std::size_t length = std::strcspn(word, " ()");
        // The word is skipped and the next token fetched before dispatch, so each Parse routine
        // starts on the token after the word.
        tok.SkipString();
        tok.Next();
        if (length == 3 && std::strncmp(word, "see", 3) == 0)
            return ParseVisual(tok);
        if (length == 10 && std::strncmp(word, "see_global", 10) == 0)
            return ParseCoachVisual(tok);
        if (length == 10 && std::strncmp(word, "sense_body", 10) == 0)
            return ParseBody(tok);
        return 0;
    }

    EnvObjPool pool;

private:
    BodyInfo* _body = nullptr;
};

// The received payloads of the recorded files whose first word is word.
std::vector<std::string> received(const std::vector<std::string>& files, const std::string& word)
{
    std::vector<std::string> found;
    // The trailing space in the prefix keeps "see" from also collecting "see_global" lines.
    const std::string prefix = "(" + word + " ";
    for (const std::string& file : files) {
        std::ifstream in(std::string(TRACE_DIR) + "/" + file);
        if (!in) {
            std::cerr << "cannot read " << TRACE_DIR << "/" << file << std::endl;
            // An unreadable trace ends the process, since the benchmark would have no message set
            // to time.
            std::exit(1);
        }
        std::string line;
        while (std::getline(in, line)) {
            // A trace line is kept only when its first space is followed by "R ". The payload is
            // everything after " R ", so "t R (see 0 ...)" yields "(see 0 ...)".
            std::size_t first = line.find(' ');
            if (first == std::string::npos || line.compare(first, 3, " R ") != 0)
                continue;
            std::string text = line.substr(first + 3);
            if (text.compare(0, prefix.size(), prefix) == 0)
                found.push_back(text);
        }
    }
    return found;
}

const std::vector<std::string> PLAYER_FILES = {"player_left.txt", "goalie_left.txt",
                                                "player_right.txt"};

// Parses the messages in turn, one per iteration.
void parseEach(benchmark::State& state, const std::vector<std::string>& texts)
{
    // An empty set is reported as an error here; otherwise the mean size on the bytes line would
    // divide by zero.
    if (texts.empty()) {
        state.SkipWithError("no messages");
        return;
    }
    // Conversion to String is done before the timed loop, so only parsing is measured.
    std::vector<String> messages;
    messages.reserve(texts.size());
    std::size_t bytes = 0;
    for (const std::string& t : texts) {
        messages.push_back(String(t.c_str()));
        bytes += t.size();
    }
    // One parser lives across all iterations, so its pool and body report carry over from message
    // to message as they would in the receiving thread.
    BenchParser parser;
    std::size_t i = 0;
    int failures = 0;
    for (auto _ : state) {
        if (parser.Parse(messages[i]) != 1)
            ++failures;
        // Cycles through the messages, wrapping back to the first after the last.
        if (++i == messages.size())
            i = 0;
    }
    // Failures are counted inside the loop and reported only afterwards, so a bad message does not
    // cut the timing short.
    if (failures != 0)
        state.SkipWithError("a message failed to parse");
    state.SetItemsProcessed(state.iterations());
    // Bytes per iteration is the mean message size, integer-divided. Example: messages of 100, 200
    // and 301 bytes count as 200 bytes per iteration.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * (bytes / messages.size())));
    state.counters["messages"] = static_cast<double>(messages.size());
}

void BM_ParseVisual(benchmark::State& state)
{
    // Static, so the traces are read once per process even when the benchmark function runs
    // several times.
    static const std::vector<std::string> texts = received(PLAYER_FILES, "see");
    parseEach(state, texts);
}

// The longest visual message of the traces, over and over.
void BM_ParseLongestVisual(benchmark::State& state)
{
    static const std::vector<std::string> longest = [] {
        std::vector<std::string> all = received(PLAYER_FILES, "see");
        std::string best;
        // The strict comparison keeps the earliest of several equally long messages.
        for (const std::string& t : all)
            if (t.size() > best.size())
                best = t;
        return std::vector<std::string>{best};
    }();
    parseEach(state, longest);
}

void BM_ParseBody(benchmark::State& state)
{
    static const std::vector<std::string> texts = received(PLAYER_FILES, "sense_body");
    parseEach(state, texts);
}

void BM_ParseCoachVisual(benchmark::State& state)
{
    // Global views are taken only from the coach trace.
    static const std::vector<std::string> texts = received({"coach_left.txt"}, "see_global");
    parseEach(state, texts);
}

}  // namespace

BENCHMARK(BM_ParseVisual);
BENCHMARK(BM_ParseLongestVisual);
BENCHMARK(BM_ParseBody);
BENCHMARK(BM_ParseCoachVisual);

BENCHMARK_MAIN();
