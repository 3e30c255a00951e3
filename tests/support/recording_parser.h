#ifndef TESTS_SUPPORT_RECORDING_PARSER_H
#define TESTS_SUPPORT_RECORDING_PARSER_H

#include <vector>

#include "bodyinfo.h"
#include "envpool.h"
#include "newstring.h"
#include "parser.h"

// A Parser that records what its callbacks receive. It keeps (and in the end
// deletes) every object and body report handed to it, or deletes objects at
// once when keepObjects is false.
//
// Parse dispatches a whole message by its first word as the agent does: see,
// see_global, hear, sense_body, player_type, change_player_type, ok, warning
// and error go to their parse operations; server_param, player_param and
// clang are ignored (answer 1); anything else fails with
// "Received: unknown message type.".
class RecordingParser : public Parser {
public:
    struct Audio {
        String msg;
        int time;
        int sender;
        float dir;
        long unum;
    };
    struct PlayerType {
        int id;
        float values[11];  // speed max .. effort min, in message order
    };
    struct TypeChange {
        int unum;
        int type;
    };

    RecordingParser();
    explicit RecordingParser(const char* team);
    ~RecordingParser() override;

    RecordingParser(const RecordingParser&) = delete;
    RecordingParser& operator=(const RecordingParser&) = delete;

    void SetTimeStamp(int time) override;
    void ProcessNamedObject(NamedObject& obj) override;
    void ProcessAudio(String msg, int time, int sender, float dir, long unum) override;
    void ProcessBody(BodyInfo* body) override;
    void ProcessPlayerType(int id, float speedMax, float staminaIncMax, float playerDecay,
                           float inertiaMoment, float dashPowerRate, float playerSize,
                           float kickableMargin, float kickRand, float extraStamina,
                           float effortMax, float effortMin) override;
    void ProcessChangePlayerType(int unum, int type) override;
    void PurgeObjectCache() override;
    float neckAngle() override;
    String teamName() override;
    int Parse(String msg) override;

    // Delete everything kept and forget every record.
    void clear();

    // Hand every kept object over to the store, in message order.
    void moveInto(EnvObjPool& store);

    // The kept objects of one kind, in the order they were handed over.
    std::vector<Player*> players() const;
    std::vector<Flag*> flags() const;
    std::vector<Line*> lines() const;
    std::vector<Goal*> goals() const;
    std::vector<Ball*> balls() const;

    String team;
    float neck = 0.0f;
    bool keepObjects = true;

    std::vector<int> timeStamps;
    int purges = 0;
    int objectCount = 0;  // objects handed over, kept or not
    std::vector<NamedObject> objects;
    std::vector<Audio> audio;
    std::vector<BodyInfo*> bodies;
    std::vector<PlayerType> playerTypes;
    std::vector<TypeChange> typeChanges;

private:
    template <typename T>
    std::vector<T*> _ofKind(int kind) const;
};

#endif
